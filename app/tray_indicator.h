#pragma once

#include <QObject>
#include <QString>

#include "app/desktop_notifier.h"
#include "app/status_file.h"
#include "app/tray_status.h"

class QSystemTrayIcon;
class QTimer;

namespace quorvel::app {

// Keeps the tray icon telling the state of the cycles: its image, its tooltip and, once for a
// cycle whose outcome turned to errors or to not running, a desktop notification.
class TrayIndicator : public QObject {
    Q_OBJECT

public:
    // `timer` is the cycle timer, read for the time of the next cycle.
    TrayIndicator(QSystemTrayIcon& icon, const QTimer& timer, QObject* parent = nullptr);

    void CycleStarted();
    // The cycle recorded in `record` ended and the timer was armed again (or not, when the
    // program ends).
    void CycleEnded(const CycleRecord& record);

    TrayState State() const { return status_.State(); }

signals:
    // A notification was handed to the desktop (UTF-8 texts as shown).
    void Notified(const QString& title, const QString& text);

private:
    void Show();

    QSystemTrayIcon& icon_;
    const QTimer& timer_;
    TrayStatus status_;
    DesktopNotifier notifier_;
};

}  // namespace quorvel::app
