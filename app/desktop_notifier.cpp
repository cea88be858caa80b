/*
 * Sends a notification through the session bus's notification service. When there is no bus
 * connection, no bus interface or no registered service, the tray icon's balloon shows it instead.
 * The call is asynchronous: a QDBusPendingCallWatcher owned by this object keeps copies of the
 * title, text and urgency. If the reply is an error it shows the same balloon, and it schedules
 * its own deletion once finished.
 */
#include "app/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include "app/application_title.h"
#include "app/display_text.h"

namespace quorvel::app {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
// The desktop entry and the icon the package installs.
const QString DesktopEntry = QStringLiteral("quorvel-integracao");
// Urgency hint levels of the notification specification, sent as a byte: 1 is normal, 2 is
// critical.
constexpr uchar NormalUrgency = 1;
constexpr uchar CriticalUrgency = 2;
// An expire timeout of -1 leaves how long the notification stays to the server.
constexpr int ServerDecidesTimeout = -1;

}  // namespace

DesktopNotifier::DesktopNotifier(QSystemTrayIcon& icon, QObject* parent) : QObject(parent), icon_(icon) {}

void DesktopNotifier::Notify(const QString& title, const QString& text, bool critical) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(Service)) {
        ShowBalloon(title, text, critical);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(critical ? CriticalUrgency : NormalUrgency));
    hints.insert(QStringLiteral("desktop-entry"), DesktopEntry);
    // Notify's arguments in order: application name, replaces id 0 for a new notification, icon,
    // summary, body, no actions, hints, expire timeout.
    call << QString::fromStdString(DisplayText(ApplicationTitle)) << 0u << DesktopEntry << title << text
         << QStringList() << hints << ServerDecidesTimeout;
    // Never waited for on the UI thread; a refusal falls back to the balloon.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, title, text, critical] {
        watcher->deleteLater();
        // The successful reply is the server's notification id, a uint; only an error is acted on.
        if (QDBusPendingReply<uint>(*watcher).isError()) ShowBalloon(title, text, critical);
    });
}

void DesktopNotifier::ShowBalloon(const QString& title, const QString& text, bool critical) {
    icon_.showMessage(title, text, critical ? QSystemTrayIcon::Critical : QSystemTrayIcon::Warning);
}

}  // namespace quorvel::app
