#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace quorvel::app {

// Hands a notification to the desktop's notification service (org.freedesktop.Notifications on
// the session bus) where one runs, so it joins the desktop's own list; where none runs, or the
// service refuses it, the tray icon shows it as its balloon.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    explicit DesktopNotifier(QSystemTrayIcon& icon, QObject* parent = nullptr);

    void Notify(const QString& title, const QString& text, bool critical);

private:
    void ShowBalloon(const QString& title, const QString& text, bool critical);

    QSystemTrayIcon& icon_;
};

}  // namespace quorvel::app
