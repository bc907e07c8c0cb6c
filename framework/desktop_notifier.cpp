#include "framework/desktop_notifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "platform/session_bus.h"

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// The server's own choice of how long it stays.
constexpr int kDefaultTimeout = -1;

}  // namespace

void CDesktopNotifier::Notify(const QString& strSummary, const QString& strBody) {
    if (!m_connection) {
        // A connection by a name never made is one that is not connected.
        m_connection = platform::SessionBusThere() ? QDBusConnection::sessionBus()
                                                   : QDBusConnection(QStringLiteral("none"));
    }
    if (!m_connection->isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    // A server that is not there is not started for this.
    call.setAutoStartService(false);
    call << QString("Kestrup") << 0u << QString("kestrup") << strSummary << strBody << QStringList()
         << QVariantMap{{"desktop-entry", QString("kestrup")}} << kDefaultTimeout;
    // The reply, or the error when nobody serves the name, is not waited for.
    m_connection->send(call);
}
