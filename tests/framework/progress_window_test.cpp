#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "engine/jobs/append_file.h"
#include "engine/jobs/cut_file.h"
#include "framework/message_box.h"
#include "framework/modal_dialog_window.h"
#include "framework/qt_modal_host.h"
#include "platform/modal_host.h"
#include "platform/prompt.h"
#include "res/resource.h"

namespace {

// Watches the progress window from the moment it is shown: its caption, text and every
// position its bar takes, and whether it is still up.
class ProgressWatcher : public QObject {
public:
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override {
        auto* window = qobject_cast<CModalDialogWindow*>(object);
        if (window && event->type() == QEvent::Show && !m_window) {
            m_window = window;
            caption = window->windowTitle();
            text = window->findChild<QLabel*>("IDC_PROGRESS_TEXT")->text();
            auto* bar = window->findChild<QProgressBar*>("IDC_PROGRESS");
            positions.push_back(bar->value());
            connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
                positions.push_back(value);
                if (onPosition) onPosition();
            });
        }
        return false;
    }

    CModalDialogWindow* Window() const { return m_window; }

    QString caption;
    QString text;
    std::vector<int> positions;
    // Runs inside the dialog's modal loop, after each move of the bar.
    std::function<void()> onPosition;

private:
    QPointer<CModalDialogWindow> m_window;
};

class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_source = m_dir.filePath("movie.avi").toStdString();
        QFile file(QString::fromStdString(m_source));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(250, 'k'));
        file.close();
        CQtModalHost::Install();
        CMessageBox::Install();
        m_settings.cutSize = 100;
        m_settings.logging = false;
    }

    void TearDown() override {
        platform::SetModalHost(nullptr);
        platform::SetPromptHandler({});
    }

    bool Exists(const char* name) const { return QFile::exists(m_dir.filePath(name)); }

    QTemporaryDir m_dir;
    std::string m_source;
    CutSettings m_settings;
};

TEST_F(ProgressWindowTest, ACutShowsItsTextAndStepsAndClosesWhenTheWorkerEnds) {
    // The main window is out of reach while the dialog is up.
    QWidget main;
    auto* button = new QPushButton("main", &main);
    int mainClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&mainClicks] { ++mainClicks; });
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    ProgressWatcher watcher;
    bool probed = false;
    watcher.onPosition = [&] {
        if (probed) return;
        probed = true;
        QTest::mouseClick(button, Qt::LeftButton);
    };

    CCutFile job(m_source, m_settings);
    job.Cut();

    EXPECT_EQ(watcher.caption, "ファイルを分割中");
    EXPECT_EQ(watcher.text, QString("\"%1\"を分割中...").arg(QString::fromStdString(m_source)));
    // 250 bytes in pieces of 100: 40 per piece, the third past 100 shows full.
    EXPECT_EQ(watcher.positions, (std::vector<int>{0, 40, 80, 100}));
    EXPECT_EQ(watcher.Window(), nullptr);
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    EXPECT_TRUE(Exists("movie.000") && Exists("movie.001") && Exists("movie.002"));
    EXPECT_TRUE(probed);
    EXPECT_EQ(mainClicks, 0);

    // A second run starts again from an empty bar.
    for (const char* piece : {"movie.000", "movie.001", "movie.002"}) {
        QFile::remove(m_dir.filePath(piece));
    }
    ProgressWatcher second;
    job.Cut();
    EXPECT_EQ(second.positions.front(), 0);
}

// The overwrite question for the second piece is open when the user cancels, by the button,
// Esc or the window manager's close: the dialog takes it and stays up, the worker finishes the
// piece it asked about and stops before the third.
TEST_F(ProgressWindowTest, CancelWhileTheWorkerAsksIsTakenBeforeTheNextPiece) {
    enum class Way { kButton, kEsc, kClose };
    for (Way way : {Way::kButton, Way::kEsc, Way::kClose}) {
        SCOPED_TRACE(static_cast<int>(way));
        for (const char* piece : {"movie.000", "movie.002"}) QFile::remove(m_dir.filePath(piece));
        QFile existing(m_dir.filePath("movie.001"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
        existing.close();

        ProgressWatcher watcher;
        bool askedFromTheDialog = false;
        bool upAfterCancel = false;
        bool cancelled = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (cancelled) return;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<CMessageBox*>(window);
                if (!box || !box->isVisible()) continue;
                cancelled = true;
                CModalDialogWindow* progress = watcher.Window();
                askedFromTheDialog = box->parentWidget() == progress;
                if (way == Way::kButton) {
                    // Pressed as a person would, so a modal box would swallow it.
                    QTest::mouseClick(progress->findChild<QPushButton*>("IDCANCEL"),
                                      Qt::LeftButton);
                } else if (way == Way::kEsc) {
                    QTest::keyClick(progress, Qt::Key_Escape);
                } else {
                    progress->close();
                }
                upAfterCancel = progress->isVisible();
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == "はい(&Y)") button->click();
                }
            }
        });
        user.start(0);

        CCutFile job(m_source, m_settings);
        job.Cut();
        user.stop();

        ASSERT_TRUE(cancelled);
        EXPECT_TRUE(askedFromTheDialog);
        EXPECT_TRUE(upAfterCancel);
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCancelled);
        EXPECT_TRUE(Exists("movie.000"));
        EXPECT_EQ(QFileInfo(m_dir.filePath("movie.001")).size(), 100);
        EXPECT_FALSE(Exists("movie.002"));
        EXPECT_EQ(watcher.positions, (std::vector<int>{0, 40, 80}));
    }
}

// Under the bar, below the original's text, a line of figures: bytes done of the total, the
// rate and the time left. (How often it changes is the rate's own test: here the worker may be
// done before the window shows its first step.)
TEST_F(ProgressWindowTest, AJoinShowsItsFiguresUnderTheBar) {
    CAppendFile job("movie.bin");
    job.SetLogDir(m_dir.path().toStdString() + "/");
    for (const char* name : {"p.000", "p.001", "p.002"}) {
        QFile piece(m_dir.filePath(name));
        ASSERT_TRUE(piece.open(QIODevice::WriteOnly));
        piece.write(QByteArray(500000, 'p'));
        job.InsertFile(job.GetLogDir() + name, -1);
    }
    // A second per reading: the start, the window's first figures, then one per piece.
    std::chrono::steady_clock::time_point now;
    job.GetProgressDlg().m_rate = CTransferRate([&now] { return now += std::chrono::seconds(1); });
    ProgressWatcher watcher;
    QString shown;
    watcher.onPosition = [&] {
        CModalDialogWindow* pWindow = watcher.Window();
        auto* pFigures = pWindow->findChild<QLabel*>("IDC_PROGRESS_FIGURES");
        shown = pFigures->text();
        // A line of its own, between the bar and Cancel.
        const QRect bar = pWindow->findChild<QProgressBar*>("IDC_PROGRESS")->geometry();
        const QRect cancel = pWindow->findChild<QPushButton*>("IDCANCEL")->geometry();
        EXPECT_GT(pFigures->geometry().top(), bar.bottom());
        EXPECT_LT(pFigures->geometry().bottom(), cancel.top());
    };
    job.Append();
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    EXPECT_EQ(watcher.text, QString("\"%1\"を結合中...").arg(m_dir.filePath("movie.bin")));
    EXPECT_EQ(shown, "1.5 MB / 1.5 MB ・ 375 KB/s ・ 残り 0:00");
}

}  // namespace
