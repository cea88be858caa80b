#include "app/qt_presenter.h"

#include <QMessageBox>
#include <QString>

#include "app/display_text.h"

namespace quorvel::app {

namespace {

QMessageBox::Icon ToQt(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Warning: return QMessageBox::Warning;
        case BoxIcon::Error: return QMessageBox::Critical;
        case BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void QtPresenter::Show(BoxIcon icon, const std::string& caption, const std::string& text) {
    QMessageBox box(ToQt(icon), QString::fromStdString(DisplayText(caption)),
                    QString::fromStdString(DisplayText(text)), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace quorvel::app
