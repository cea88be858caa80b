#include "app/qt_presenter.h"

#include <QEventLoop>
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
    // On the heap, guarded: the owner deletes its boxes when it goes, which may happen while this
    // one waits.
    QPointer<QMessageBox> box =
        new QMessageBox(ToQt(icon), QString::fromStdString(DisplayText(caption)),
                        QString::fromStdString(DisplayText(text)), QMessageBox::Ok, owner_.data());
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    box->raise();
    box->activateWindow();
    loop.exec();
    if (box) box->deleteLater();
}

}  // namespace quorvel::app
