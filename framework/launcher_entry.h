#pragma once

#include <QDBusConnection>
#include <optional>

// The program's entry in the task manager or dock, as KDE Plasma's task manager and GNOME's
// docks read it: the com.canonical.Unity.LauncherEntry signal, keyed by the desktop entry
// kestrup.desktop. Signals only: without a session bus, or with nobody listening, nothing
// happens and nothing is reported.
class CLauncherEntry {
public:
    // The session bus, looked up at the first signal.
    CLauncherEntry() = default;
    explicit CLauncherEntry(QDBusConnection connection) : m_connection(std::move(connection)) {}

    // dProgress from 0 to 1, shown on the entry; sent only when the shown percent changes.
    void SetProgress(double dProgress);
    // The entry shows no progress.
    void Clear();

private:
    void Send(const QVariantMap& properties);

    std::optional<QDBusConnection> m_connection;
    int m_nPercent = -1;
};
