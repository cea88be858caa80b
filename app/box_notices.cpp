/*
 * Each kind of notice goes through one shared Show, which picks the icon and caption, writes the
 * text to the log when one is set, then hands it to the presenter.
 */
#include "app/box_notices.h"

#include "app/application_title.h"
#include "integration/engine_text.h"

namespace quorvel::app {

namespace {
constexpr const char* NoticeCaption = "Aviso";
}

void BoxNotices::ShowWarningBox(const std::string& message) {
    Show(BoxIcon::Warning, NoticeCaption, message);
}

void BoxNotices::ShowErrorBox(const std::string& message) {
    Show(BoxIcon::Error, NoticeCaption, message);
}

void BoxNotices::ShowMessage(const std::string& message) {
    Show(BoxIcon::None, ApplicationTitle, message);
}

void BoxNotices::ShowError(const std::string& text) {
    Show(BoxIcon::Error, ApplicationTitle, text);
}

void BoxNotices::Show(BoxIcon icon, const std::string& caption, const std::string& text) {
    // log_ is loaded once into a local, so a SetLog from another thread cannot swap it between the
    // test and the write.
    if (integration::LogSink* log = log_) log->AddLine(integration::LinhaLog(text));
    presenter_.Show(icon, caption, text);
}

}  // namespace quorvel::app
