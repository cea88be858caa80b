/*
 * Feeds each cycle event into a TrayStatus, then Show redraws the icon and tooltip from it; a
 * notification that TrayStatus returns when a cycle ends goes to the desktop notifier and is
 * emitted again as Notified.
 */
#include "app/tray_indicator.h"

#include <QDateTime>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/tray_icon_image.h"

namespace quorvel::app {

TrayIndicator::TrayIndicator(QSystemTrayIcon& icon, const QTimer& timer, QObject* parent)
    : QObject(parent), icon_(icon), timer_(timer), notifier_(icon, this) {
    Show();
}

void TrayIndicator::CycleStarted() {
    status_.CycleStarted(QDateTime::currentSecsSinceEpoch());
    Show();
}

void TrayIndicator::CycleEnded(const CycleRecord& record) {
    std::optional<std::int64_t> next;
    // Remaining milliseconds are rounded up to whole seconds, so 1500 ms gives 2. An inactive
    // timer leaves no next cycle.
    if (timer_.isActive()) next = QDateTime::currentSecsSinceEpoch() + (timer_.remainingTime() + 999) / 1000;
    const auto note = status_.CycleEnded(record, next);
    Show();
    if (!note) return;
    const QString title = QString::fromStdString(note->Title);
    const QString text = QString::fromStdString(note->Text);
    notifier_.Notify(title, text, note->Critical);
    emit Notified(title, text);
}

void TrayIndicator::Show() {
    icon_.setIcon(TrayIconImage(status_.State()));
    icon_.setToolTip(QString::fromStdString(status_.ToolTip()));
}

}  // namespace quorvel::app
