#include "app/box_notices.h"

#include "app/application_title.h"

namespace quorvel::app {

namespace {
constexpr const char* NoticeCaption = "Aviso";
}

void BoxNotices::ShowWarningBox(const std::string& message) {
    presenter_.Show(BoxIcon::Warning, NoticeCaption, message);
}

void BoxNotices::ShowErrorBox(const std::string& message) {
    presenter_.Show(BoxIcon::Error, NoticeCaption, message);
}

void BoxNotices::ShowMessage(const std::string& message) {
    presenter_.Show(BoxIcon::None, ApplicationTitle, message);
}

void BoxNotices::ShowError(const std::string& text) {
    presenter_.Show(BoxIcon::Error, ApplicationTitle, text);
}

}  // namespace quorvel::app
