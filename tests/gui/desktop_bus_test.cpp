/*
 * Cuts files while a private session bus is up, and checks which progress signals and
 * notifications the program sends over it. The fixture starts the daemon and the test puts its
 * address in the environment; a second connection then feeds a recorder, whose lists the test
 * compares. Messages arrive only while the event loop runs, so the checks wait for them first. The
 * signal is subscribed to before the first cut, and the notification service appears only after
 * it, so that the first cut runs without one.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QVariantMap>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "document/kestrup_doc.h"
#include "res/resource.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_prompt.h"

namespace {

// Stands in for the desktop: a notification service, and a task manager listening for the
// launcher entry's progress.
class BusRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::vector<QString> notes;
    std::vector<std::pair<QString, QVariantMap>> updates;

public slots:
    // The parameter types form the D-Bus signature a notification call must match. Without a
    // desktop-entry hint the note ends in a bare "|". The returned id is the new count, so it
    // starts at 1; the protocol does not allow 0.
    uint Notify(const QString& app, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        notes.push_back(app + "|" + summary + "|" + body + "|" + hints["desktop-entry"].toString());
        return static_cast<uint>(notes.size());
    }
    void Update(const QString& app, const QVariantMap& properties) {
        updates.emplace_back(app, properties);
    }
};

// A session bus of the test's own, from dbus-daemon.
class DesktopBusTest : public AppTest {
protected:
    void TearDown() override {
        AppTest::TearDown();
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // Gives the bus address, or an empty string if the daemon does not start or prints nothing
    // within ten seconds. With --nofork the daemon stays the direct child, so the kill in TearDown
    // reaches it.
    QString StartBus() {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000)) return {};
        return QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    std::string Cut(const std::string& name) {
        const std::string source = MakeFile(name, 250);
        Doc().AddCutFile(source);
        test_support::ScriptedPrompt noQuestions;
        EXPECT_TRUE(Frame().OnCommand(ID_CUT));
        // Without this the next call would cut this file again, and its pieces, already on the
        // disk, would raise overwrite questions.
        Doc().RemoveCutFile(source);
        return source;
    }

    QProcess m_daemon;
};

TEST_F(DesktopBusTest, ProgressOnTheLauncherEntryAndANotificationWhenTheUserIsAway) {
    const QString address = StartBus();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";
    // Before the program first looks for the session bus.
    const test_support::ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", address.toStdString());
    QDBusConnection bus = QDBusConnection::connectToBus(address, "recorder");
    ASSERT_TRUE(bus.isConnected());
    BusRecorder recorder;
    // Empty service and path match a signal from any sender and object.
    ASSERT_TRUE(bus.connect({}, {}, "com.canonical.Unity.LauncherEntry", "Update", &recorder,
                            SLOT(Update(QString, QVariantMap))));
    Doc().m_notifyAfter = std::chrono::milliseconds(0);
    Doc().m_fnUserAway = [] { return true; };

    // No notification service: the cut runs as ever, and nothing is said.
    Cut("a.bin");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !recorder.updates.empty() &&
               !recorder.updates.back().second["progress-visible"].toBool();
    }));
    for (const auto& [app, properties] : recorder.updates) {
        EXPECT_EQ(app, "application://kestrup.desktop");
    }
    EXPECT_TRUE(recorder.updates.front().second["progress-visible"].toBool());
    EXPECT_GT(recorder.updates.size(), 2u);
    // The last update hides the bar, so the one before it carries the final fraction: of four
    // updates, index 2.
    const double last = recorder.updates[recorder.updates.size() - 2].second["progress"].toDouble();
    EXPECT_DOUBLE_EQ(last, 1.0);

    ASSERT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &recorder,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));
    const std::string source = Cut("b.bin");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.notes.empty(); }));
    EXPECT_EQ(recorder.notes.front().toStdString(),
              "Kestrup|Kestrup|\"" + source + "\"の分割: 完了しました|kestrup");

    // With the user at the window, or a job too short to be worth it, nothing.
    Doc().m_fnUserAway = [] { return false; };
    Cut("c.bin");
    Doc().m_fnUserAway = [] { return true; };
    Doc().m_notifyAfter = std::chrono::hours(1);
    Cut("d.bin");
    // A call that must not come cannot be waited for, so a late one gets a fixed time to arrive;
    // the one note is still that of b.bin.
    QTest::qWait(200);
    EXPECT_EQ(recorder.notes.size(), 1u);
    bus.unregisterService("org.freedesktop.Notifications");
}

}  // namespace

#include "desktop_bus_test.moc"
