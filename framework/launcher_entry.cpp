/*
 * Broadcasts the program's progress to docks and task managers over the session bus. SetProgress
 * and Clear compare against the last percent sent, -1 standing for none shown, and pass changes to
 * Send, which picks the connection on first use and keeps it.
 */
#include "framework/launcher_entry.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

#include "platform/session_bus.h"

namespace {

constexpr const char* kPath = "/com/orlenby/kestrup";
constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kAppUri = "application://kestrup.desktop";

}  // namespace

void CLauncherEntry::SetProgress(double dProgress) {
    const double clamped = std::clamp(dProgress, 0.0, 1.0);
    const int nPercent = static_cast<int>(std::lround(clamped * 100.0));
    // 0.501 and 0.504 both round to 50, so the second sends nothing. The first call gets past -1
    // even at 0.
    if (nPercent == m_nPercent) return;
    m_nPercent = nPercent;
    Send({{"progress", clamped}, {"progress-visible", true}});
}

void CLauncherEntry::Clear() {
    if (m_nPercent < 0) return;
    m_nPercent = -1;
    Send({{"progress", 0.0}, {"progress-visible", false}});
}

void CLauncherEntry::Send(const QVariantMap& properties) {
    if (!m_connection) {
        // A connection by a name never made is one that is not connected.
        m_connection = platform::SessionBusThere() ? QDBusConnection::sessionBus()
                                                   : QDBusConnection(QStringLiteral("none"));
    }
    if (!m_connection->isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, "Update");
    signal << QString(kAppUri) << properties;
    m_connection->send(signal);
}
