#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>

// Desktop notifications (org.freedesktop.Notifications) from the program, sent without
// waiting for an answer: without a session bus or a notification service nothing happens and
// nothing is reported.
class CDesktopNotifier {
public:
    // The session bus, looked up at the first notification.
    CDesktopNotifier() = default;
    explicit CDesktopNotifier(QDBusConnection connection) : m_connection(std::move(connection)) {}

    void Notify(const QString& strSummary, const QString& strBody);

private:
    std::optional<QDBusConnection> m_connection;
};
