#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/main_frame.h"
#include "document/advanced_prop_page.h"
#include "document/append_prop_page.h"
#include "document/cut_prop_page.h"
#include "document/kestrup_doc.h"
#include "engine/jobs/append_file.h"
#include "engine/jobs/cut_file.h"
#include "engine/jobs/output_flush.h"
#include "framework/message_box.h"
#include "framework/property_sheet.h"
#include "res/resource.h"
#include "settings/profile.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/file_util.h"

namespace {

using test_support::Exists;
using test_support::ReadFile;

const QString kRangePrompt = "1 から 1000000000 までの整数を入力してください。";

// The options sheet while it is up, driven as the user does.
class Sheet {
public:
    explicit Sheet(CPropertySheet& sheet) : m_sheet(sheet) {}

    CPropertySheet& Window() const { return m_sheet; }
    QTabWidget* Tabs() const { return m_sheet.findChild<QTabWidget*>(); }
    QWidget* Page() const { return Tabs()->currentWidget(); }
    template <typename T>
    T* Item(platform::ControlId id) const {
        auto* pPage = static_cast<CPropertyPage*>(Page());
        return qobject_cast<T*>(pPage->GetDlgItem(id));
    }
    QRadioButton* Radio(platform::ControlId id) const { return Item<QRadioButton>(id); }
    QLineEdit* Edit(platform::ControlId id) const { return Item<QLineEdit>(id); }
    QCheckBox* Check(platform::ControlId id) const { return Item<QCheckBox>(id); }
    QPushButton* Button(const char* name) const { return m_sheet.findChild<QPushButton*>(name); }

    void Click(QAbstractButton* pButton) const { QTest::mouseClick(pButton, Qt::LeftButton); }
    void Type(platform::ControlId id, const QString& text) const {
        QLineEdit* pEdit = Edit(id);
        pEdit->selectAll();
        QTest::keyClick(pEdit, Qt::Key_Backspace);
        // Key by key, as typed or committed by an input method (QTest types ASCII only).
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(pEdit, &press);
        }
    }
    void ClickTab(int nPage) const {
        QTest::mouseClick(Tabs()->tabBar(), Qt::LeftButton, {},
                          Tabs()->tabBar()->tabRect(nPage).center());
    }
    void Ok() const { Click(Button("IDOK")); }
    void Cancel() const { Click(Button("IDCANCEL")); }

    // Runs action, which brings up a framework message box, and answers that box with its
    // first button; returns the box's text, empty when none came up.
    QString AnswerBox(const std::function<void()>& action) const {
        QString text;
        bool done = false;
        QTimer::singleShot(0, [&text, &done] {
            if (!QTest::qWaitFor([&done] {
                    return done || qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
                })) {
                return;
            }
            auto* pBox = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
            if (!pBox) return;
            text = pBox->text();
            pBox->buttons().front()->click();
        });
        action();
        done = true;
        QTest::qWait(0);
        return text;
    }

    // Presses Browse and answers the folder chooser: a folder to confirm, or empty to cancel.
    // Returns the chooser's title and the folder it opened at.
    std::pair<QString, QString> Browse(const QString& folder) const {
        std::pair<QString, QString> seen;
        QTimer::singleShot(0, [&seen, folder] {
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
            auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            seen = {pDialog->windowTitle(), pDialog->directory().absolutePath()};
            // Qt's own chooser speaks the program's language.
            const auto* pLookIn = pDialog->findChild<QLabel*>("lookInLabel");
            EXPECT_TRUE(pLookIn && !pLookIn->text().isEmpty() && pLookIn->text() != "Look in:");
            EXPECT_EQ(pDialog->fileMode(), QFileDialog::Directory);
            EXPECT_EQ(pDialog->parentWidget(), QApplication::activeModalWidget()->parentWidget());
            if (folder.isEmpty()) {
                pDialog->reject();
                return;
            }
            pDialog->selectFile(folder);
            static_cast<QDialog*>(pDialog)->accept();
        });
        Click(Item<QPushButton>(IDC_BROWSE));
        return seen;
    }

private:
    CPropertySheet& m_sheet;
};

class OptionsSheetTest : public AppTest {
protected:
    // Opens the options from the menu and runs steps while the sheet is up. Steps end it; if
    // they do not, it is cancelled and the test fails.
    void Options(const std::function<void(const Sheet&)>& steps) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* pSheet = dynamic_cast<CPropertySheet*>(QApplication::activeModalWidget());
            ASSERT_NE(pSheet, nullptr);
            pSheet->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(pSheet));
            steps(Sheet(*pSheet));
            ran = true;
            if (pSheet->isVisible()) {
                ADD_FAILURE() << "the sheet is still open";
                pSheet->reject();
            }
        });
        EXPECT_TRUE(Frame().OnCommand(ID_OPTIONS));
        EXPECT_TRUE(ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // Ends the program, stores a setting as a previous run would have, and starts again.
    void RestartWith(const char* entry, int value) {
        End();
        profile::WriteProfileInt("Settings", entry, value);
        Start();
    }

    std::string MakeFolder(const std::string& name) const {
        ::mkdir(Path(name).c_str(), 0755);
        return Path(name);
    }
};

TEST_F(OptionsSheetTest, OpensOnThePageOfTheShownMainPageOwnedByTheWindow) {
    for (int nPage : {0, 1, 0}) {
        SCOPED_TRACE(nPage);
        ClickTab(nPage);
        EXPECT_TRUE(Enabled(ID_OPTIONS));
        Options([&](const Sheet& sheet) {
            EXPECT_EQ(sheet.Window().windowTitle(), "ｵﾌﾟｼｮﾝ");
            EXPECT_EQ(sheet.Window().parentWidget(), &Frame());
            EXPECT_TRUE(sheet.Window().isModal());
            // In the middle of the window, at a place the window manager keeps.
            const QPoint offset =
                sheet.Window().frameGeometry().center() - Frame().frameGeometry().center();
            EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
            EXPECT_TRUE(sheet.Window().testAttribute(Qt::WA_Moved));
            ASSERT_EQ(sheet.Tabs()->count(), 3);
            EXPECT_EQ(sheet.Tabs()->tabText(0), "分割");
            EXPECT_EQ(sheet.Tabs()->tabText(1), "結合");
            EXPECT_EQ(sheet.Tabs()->tabText(2), "詳細");
            EXPECT_EQ(sheet.Button("IDOK")->text(), "OK");
            EXPECT_EQ(sheet.Button("IDCANCEL")->text(), "ｷｬﾝｾﾙ");
            EXPECT_EQ(sheet.Tabs()->currentIndex(), nPage);
            if (nPage == 0) {
                EXPECT_NE(dynamic_cast<CCutPropPage*>(sheet.Page()), nullptr);
            } else {
                EXPECT_NE(dynamic_cast<CAppendPropPage*>(sheet.Page()), nullptr);
            }
            sheet.Cancel();
        });
    }
}

TEST_F(OptionsSheetTest, TheFieldsShowTheSettingsAndTheFreeSizeEditFollowsFree) {
    Options([](const Sheet& sheet) {
        // The defaults: 1.44MB, pieces from .000, a log, no text mode, every file, no folder.
        EXPECT_TRUE(sheet.Radio(IDC_SIZE_144M)->isChecked());
        EXPECT_EQ(sheet.Edit(IDC_FREESIZE)->text(), "512000");
        EXPECT_FALSE(sheet.Edit(IDC_FREESIZE)->isEnabled());
        EXPECT_TRUE(sheet.Radio(IDC_EXT_000)->isChecked());
        EXPECT_TRUE(sheet.Check(IDC_LOGGING)->isChecked());
        EXPECT_FALSE(sheet.Check(IDC_TEXTCUTMODE)->isChecked());
        EXPECT_FALSE(sheet.Check(IDC_CUTSELECTONLY)->isChecked());
        EXPECT_EQ(sheet.Edit(IDC_WRITEDIR)->text(), "");
        EXPECT_TRUE(sheet.Item<QPushButton>(IDC_BROWSE)->isEnabled());

        sheet.Click(sheet.Radio(IDC_SIZE_FREE));
        EXPECT_TRUE(sheet.Edit(IDC_FREESIZE)->isEnabled());
        sheet.Click(sheet.Radio(IDC_SIZE_720K));
        EXPECT_FALSE(sheet.Edit(IDC_FREESIZE)->isEnabled());
        // The mnemonic chooses too.
        QTest::keyClick(&sheet.Window(), Qt::Key_F, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.Edit(IDC_FREESIZE)->isEnabled(); }));
        EXPECT_TRUE(sheet.Radio(IDC_SIZE_FREE)->isChecked());

        // Back on the page, the edit follows the size chosen when it was left.
        sheet.ClickTab(1);
        ASSERT_EQ(sheet.Tabs()->currentIndex(), 1);
        EXPECT_FALSE(sheet.Check(IDC_LOGFILESAVE)->isChecked());
        sheet.ClickTab(0);
        EXPECT_TRUE(sheet.Edit(IDC_FREESIZE)->isEnabled());
        sheet.Cancel();
    });
    EXPECT_EQ(Doc().m_nSize, 3);
}

// OK takes every value back at once, and the cut size follows the size chosen; a preset keeps
// the free size that was typed.
TEST_F(OptionsSheetTest, OkTakesTheSizesBackAndSetsTheCutSizeAtOnce) {
    const struct {
        platform::ControlId radio;
        const char* freeSize;
        int nSize;
        std::uint32_t cutSize;
    } cases[] = {
        {IDC_SIZE_FREE, "200000", 4, 200000},
        {IDC_SIZE_12M, "300000", 2, 1250304},
        {IDC_SIZE_640K, "1000000000", 0, 637952},
        {IDC_SIZE_FREE, "1", 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeSize);
        Options([&](const Sheet& sheet) {
            sheet.Click(sheet.Radio(IDC_SIZE_FREE));
            sheet.Type(IDC_FREESIZE, c.freeSize);
            sheet.Click(sheet.Radio(c.radio));
            sheet.Ok();
        });
        EXPECT_EQ(Doc().m_nSize, c.nSize);
        EXPECT_EQ(Doc().m_dwFreeSize, QString(c.freeSize).toUInt());
        EXPECT_EQ(Doc().m_cutSettings.cutSize, c.cutSize);
    }
}

// The free size is checked on every exchange, also while a preset is chosen and its edit is
// disabled; the sheet stays open on the page and nothing is taken back.
TEST_F(OptionsSheetTest, AnInvalidFreeSizeKeepsTheSheetOpenOnThePage) {
    const struct {
        const char* text;
        bool free;
        QString prompt;
    } cases[] = {
        {"0", false, kRangePrompt},
        {"1000000001", true, kRangePrompt},
        {"-5", true, kRangePrompt},
        {"12ab", true, "整数を入力してください。"},
        {"", false, "整数を入力してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Options([&](const Sheet& sheet) {
            sheet.Click(sheet.Radio(IDC_SIZE_FREE));
            sheet.Type(IDC_FREESIZE, c.text);
            sheet.Click(sheet.Check(IDC_TEXTCUTMODE));
            if (!c.free) sheet.Click(sheet.Radio(IDC_SIZE_144M));

            EXPECT_EQ(sheet.AnswerBox([&] { sheet.Ok(); }), c.prompt);
            ASSERT_TRUE(sheet.Window().isVisible());
            EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
            EXPECT_EQ(sheet.Edit(IDC_FREESIZE)->isEnabled(), c.free);
            if (c.free) {
                EXPECT_EQ(sheet.Window().focusWidget(), sheet.Edit(IDC_FREESIZE));
            }
            // Nor can the Join options page be reached.
            EXPECT_EQ(sheet.AnswerBox([&] { sheet.ClickTab(1); }), c.prompt);
            EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);

            // Free again, a valid size, and OK closes.
            sheet.Click(sheet.Radio(IDC_SIZE_FREE));
            EXPECT_TRUE(sheet.Edit(IDC_FREESIZE)->isEnabled());
            sheet.Type(IDC_FREESIZE, "5");
            sheet.Ok();
            EXPECT_FALSE(sheet.Window().isVisible());
        });
        EXPECT_EQ(Doc().m_cutSettings.cutSize, 5u);
        EXPECT_TRUE(Doc().m_cutSettings.textCutMode);
        // The next case ticks it again.
        Doc().m_cutSettings.textCutMode = false;
    }
}

// Cancel, Esc and the close box take nothing back, whatever was changed on both pages.
TEST_F(OptionsSheetTest, CancelEscAndTheCloseBoxChangeNothing) {
    const std::function<void(const Sheet&)> ends[] = {
        [](const Sheet& sheet) { sheet.Cancel(); },
        [](const Sheet& sheet) { QTest::keyClick(sheet.Edit(IDC_WRITEDIR), Qt::Key_Escape); },
        [](const Sheet& sheet) { sheet.Window().close(); },
    };
    for (const auto& end : ends) {
        Options([&](const Sheet& sheet) {
            sheet.Click(sheet.Radio(IDC_SIZE_FREE));
            sheet.Type(IDC_FREESIZE, "777");
            sheet.Click(sheet.Radio(IDC_EXT_001));
            sheet.Click(sheet.Check(IDC_LOGGING));
            sheet.Type(IDC_WRITEDIR, "out");
            sheet.ClickTab(1);
            sheet.Type(IDC_WRITEDIR, "joined");
            sheet.Click(sheet.Check(IDC_LOGFILESAVE));
            end(sheet);
        });
        EXPECT_EQ(Doc().m_nSize, 3);
        EXPECT_EQ(Doc().m_dwFreeSize, 512000u);
        EXPECT_EQ(Doc().m_cutSettings.extStart, 0);
        EXPECT_TRUE(Doc().m_cutSettings.logging);
        EXPECT_EQ(Doc().m_cutSettings.writeDir, "");
        EXPECT_EQ(Doc().m_joinSettings.writeDir, "");
        EXPECT_FALSE(Doc().m_bLogFileSave);
    }
}

// Folders are taken as typed, with the separator added at OK; the next time the sheet shows
// that form. Nothing reaches the profile before the program ends.
TEST_F(OptionsSheetTest, TypedFoldersComeBackWithTheirSeparator) {
    Options([](const Sheet& sheet) {
        sheet.Type(IDC_WRITEDIR, "out");
        sheet.Click(sheet.Radio(IDC_EXT_001));
        sheet.Click(sheet.Check(IDC_CUTSELECTONLY));
        sheet.ClickTab(1);
        sheet.Type(IDC_WRITEDIR, "/tmp/結合");
        sheet.Click(sheet.Check(IDC_LOGFILESAVE));
        sheet.Ok();
    });
    EXPECT_EQ(Doc().m_cutSettings.writeDir, "out/");
    EXPECT_EQ(Doc().m_joinSettings.writeDir, "/tmp/結合/");
    EXPECT_EQ(Doc().m_cutSettings.extStart, 1);
    EXPECT_TRUE(Doc().m_bCutSelectOnly);
    EXPECT_TRUE(Doc().m_bLogFileSave);
    EXPECT_EQ(profile::GetProfileString("Settings", "CutWriteDir", "none"), "none");

    Options([](const Sheet& sheet) {
        EXPECT_EQ(sheet.Edit(IDC_WRITEDIR)->text(), "out/");
        EXPECT_TRUE(sheet.Radio(IDC_EXT_001)->isChecked());
        sheet.ClickTab(1);
        EXPECT_EQ(sheet.Edit(IDC_WRITEDIR)->text(), "/tmp/結合/");
        EXPECT_TRUE(sheet.Check(IDC_LOGFILESAVE)->isChecked());
        sheet.Cancel();
    });
    End();
    EXPECT_EQ(profile::GetProfileString("Settings", "CutWriteDir", "none"), "out/");
    EXPECT_EQ(profile::GetProfileString("Settings", "AppendWriteDir", "none"), "/tmp/結合/");
    EXPECT_EQ(profile::GetProfileInt("Settings", "Ext", -1), 1);
}

// Browse replaces the folder's text only: the other controls keep what the user entered, and
// Cancel of the sheet afterwards leaves the setting as it was.
TEST_F(OptionsSheetTest, BrowseChangesOnlyTheFolderText) {
    const QString start = QString::fromStdString(MakeFolder("start"));
    const QString chosen = QString::fromStdString(MakeFolder("chosen"));
    for (int nPage : {0, 1}) {
        SCOPED_TRACE(nPage);
        const platform::ControlId check = nPage == 0 ? IDC_TEXTCUTMODE : IDC_LOGFILESAVE;
        for (bool ok : {false, true}) {
            Options([&](const Sheet& sheet) {
                sheet.ClickTab(nPage);
                sheet.Type(IDC_WRITEDIR, start);
                sheet.Click(sheet.Check(check));
                // Cancelled, the text stays.
                const auto [title, opened] = sheet.Browse("");
                EXPECT_EQ(title, "書き出すフォルダを指定してください");
                EXPECT_EQ(opened, start);
                EXPECT_EQ(sheet.Edit(IDC_WRITEDIR)->text(), start);
                sheet.Browse(chosen);
                EXPECT_EQ(sheet.Edit(IDC_WRITEDIR)->text(), chosen);
                EXPECT_TRUE(sheet.Check(check)->isChecked());
                if (ok) {
                    sheet.Ok();
                } else {
                    sheet.Cancel();
                }
            });
            const std::string expected = ok ? chosen.toStdString() + "/" : "";
            if (nPage == 0) {
                EXPECT_EQ(Doc().m_cutSettings.writeDir, expected);
                EXPECT_EQ(Doc().m_cutSettings.textCutMode, ok);
            } else {
                EXPECT_EQ(Doc().m_joinSettings.writeDir, expected);
                EXPECT_EQ(Doc().m_bLogFileSave, ok);
            }
        }
    }
}

// "Size" 9 from the profile: no preset is checked and the edit is disabled; OK without a
// choice stores -1 and leaves the cut size.
TEST_F(OptionsSheetTest, ASizeOutsideTheTableShowsNoPresetAndKeepsTheCutSize) {
    RestartWith("Size", 9);
    Doc().m_cutSettings.cutSize = 4242;
    Options([](const Sheet& sheet) {
        for (platform::ControlId id :
             {IDC_SIZE_640K, IDC_SIZE_720K, IDC_SIZE_12M, IDC_SIZE_144M, IDC_SIZE_FREE}) {
            EXPECT_FALSE(sheet.Radio(id)->isChecked()) << static_cast<int>(id);
        }
        EXPECT_FALSE(sheet.Edit(IDC_FREESIZE)->isEnabled());
        sheet.Ok();
    });
    EXPECT_EQ(Doc().m_nSize, -1);
    EXPECT_EQ(Doc().m_cutSettings.cutSize, 4242u);
    End();
    EXPECT_EQ(profile::GetProfileInt("Settings", "Size", 0), -1);
}

// What OK took back is what the next cut uses: the size, the first number, the folder and
// the log.
TEST_F(OptionsSheetTest, TheNextCutUsesTheValuesTakenBack) {
    const std::string source = MakeFile("a.bin", 250);
    Doc().AddCutFile(source);
    Options([](const Sheet& sheet) {
        sheet.Click(sheet.Radio(IDC_SIZE_FREE));
        sheet.Type(IDC_FREESIZE, "100");
        sheet.Click(sheet.Radio(IDC_EXT_001));
        sheet.Type(IDC_WRITEDIR, "parts");
        sheet.Click(sheet.Check(IDC_LOGGING));
        sheet.Ok();
    });
    EXPECT_TRUE(Frame().OnCommand(ID_CUT));
    EXPECT_EQ(ReadFile(Path("parts/a.001")).size(), 100u);
    EXPECT_EQ(ReadFile(Path("parts/a.002")).size(), 100u);
    EXPECT_EQ(ReadFile(Path("parts/a.003")).size(), 50u);
    EXPECT_EQ(ReadFile(Path("parts/a.001")) + ReadFile(Path("parts/a.002")) +
                  ReadFile(Path("parts/a.003")),
              ReadFile(source));
    EXPECT_FALSE(test_support::Exists(Path("parts/a.000")));
    EXPECT_FALSE(test_support::Exists(Path("parts/a.kpl")));
}

// The join folder taken back is where the next join writes: a relative one below the log
// file's folder.
TEST_F(OptionsSheetTest, TheNextJoinUsesTheJoinFolderTakenBack) {
    const std::string source = MakeFile("b.bin", 250);
    Doc().AddCutFile(source);
    ASSERT_TRUE(Frame().OnCommand(ID_CUT));
    ASSERT_TRUE(test_support::Exists(Path("b.kpl")));
    ClickTab(1);
    Options([](const Sheet& sheet) {
        sheet.Type(IDC_WRITEDIR, "joined");
        sheet.Ok();
    });
    ASSERT_TRUE(Doc().OpenLogFile(Path("b.kpl")));
    ASSERT_TRUE(Frame().OnCommand(ID_APPEND));
    EXPECT_EQ(ReadFile(Path("joined/b.bin")), ReadFile(source));
}

// The third page's values reach the next cut (a checksum file, a CP932 log, the writers) and,
// at exit, the profile's own section, from which the next start shows them again.
TEST_F(OptionsSheetTest, TheAdvancedPageReachesTheNextCutAndTheNextStart) {
    const std::string source = MakeFile("動画.bin", 250);
    Doc().AddCutFile(source);
    Options([](const Sheet& sheet) {
        sheet.ClickTab(2);
        ASSERT_NE(dynamic_cast<CAdvancedPropPage*>(sheet.Page()), nullptr);
        // The defaults: no checksum file, UTF-8 names, the writers chosen by the program.
        EXPECT_FALSE(sheet.Check(IDC_CHECKSUM)->isChecked());
        EXPECT_TRUE(sheet.Radio(IDC_LOGENC_UTF8)->isChecked());
        EXPECT_EQ(sheet.Edit(IDC_JOBS)->text(), "0");
        sheet.Click(sheet.Check(IDC_CHECKSUM));
        sheet.Click(sheet.Radio(IDC_LOGENC_CP932));
        sheet.Type(IDC_JOBS, "3");
        sheet.Ok();
    });
    EXPECT_EQ(Doc().m_cutSettings.jobs, 3u);
    ASSERT_TRUE(Frame().OnCommand(ID_CUT));
    const std::string log = ReadFile(Path("動画.kpl"));
    EXPECT_NE(log.find("\x93\xae\x89\xe6.bin"), std::string::npos);
    EXPECT_EQ(log.find("動画"), std::string::npos);
    // OK took the size back too: one piece of 1.44MB.
    const std::string sums = ReadFile(Path("動画.sha256"));
    for (const char* name : {"動画.000", "動画.bin"}) {
        EXPECT_NE(sums.find(std::string("  ") + name + "\n"), std::string::npos) << name;
    }
    const std::string check = "cd '" + m_dir.Path() + "' && sha256sum --quiet -c 動画.sha256";
    EXPECT_EQ(std::system(check.c_str()), 0);

    End();
    EXPECT_EQ(profile::GetProfileInt("Advanced", "Checksum", -1), 1);
    EXPECT_EQ(profile::GetProfileInt("Advanced", "LogEncoding", -1), 1);
    EXPECT_EQ(profile::GetProfileInt("Advanced", "Jobs", -1), 3);
    Start();
    Options([](const Sheet& sheet) {
        sheet.ClickTab(2);
        EXPECT_TRUE(sheet.Check(IDC_CHECKSUM)->isChecked());
        EXPECT_TRUE(sheet.Radio(IDC_LOGENC_CP932)->isChecked());
        EXPECT_EQ(sheet.Edit(IDC_JOBS)->text(), "3");
        sheet.Cancel();
    });
}

// When runs wait for the disk: on removable media only unless chosen otherwise; the choice
// reaches the engine at once and the profile at exit, and the next start shows it again.
TEST_F(OptionsSheetTest, TheFlushChoiceReachesTheEngineAndTheNextStart) {
    Options([](const Sheet& sheet) {
        sheet.ClickTab(2);
        EXPECT_TRUE(sheet.Radio(IDC_FLUSH_AUTO)->isChecked());
        sheet.Click(sheet.Radio(IDC_FLUSH_NEVER));
        sheet.Ok();
    });
    EXPECT_EQ(Doc().m_cutSettings.flush, COutputFlush::Mode::kNever);
    EXPECT_EQ(Doc().m_joinSettings.flush, COutputFlush::Mode::kNever);
    Options([](const Sheet& sheet) {
        sheet.ClickTab(2);
        EXPECT_TRUE(sheet.Radio(IDC_FLUSH_NEVER)->isChecked());
        sheet.Click(sheet.Radio(IDC_FLUSH_ALWAYS));
        sheet.Ok();
    });
    EXPECT_EQ(Doc().m_cutSettings.flush, COutputFlush::Mode::kAlways);
    End();
    EXPECT_EQ(profile::GetProfileInt("Advanced", "Flush", -1), 1);
    Start();
    EXPECT_EQ(Doc().m_cutSettings.flush, COutputFlush::Mode::kAlways);
    Options([](const Sheet& sheet) {
        sheet.ClickTab(2);
        EXPECT_TRUE(sheet.Radio(IDC_FLUSH_ALWAYS)->isChecked());
        sheet.Click(sheet.Radio(IDC_FLUSH_AUTO));
        sheet.Ok();
    });
    EXPECT_EQ(Doc().m_cutSettings.flush, COutputFlush::Mode::kAutomatic);
}

// The number of writers is checked as the free size is: the sheet stays open on the page.
TEST_F(OptionsSheetTest, AWriterCountOutsideItsRangeKeepsTheSheetOpen) {
    for (const char* text : {"65", "-1", "x"}) {
        SCOPED_TRACE(text);
        Options([&](const Sheet& sheet) {
            sheet.ClickTab(2);
            sheet.Type(IDC_JOBS, text);
            const QString prompt = sheet.AnswerBox([&] { sheet.Ok(); });
            EXPECT_EQ(prompt, QString(text) == "x" ? "整数を入力してください。"
                                                   : "0 から 64 までの整数を入力してください。");
            ASSERT_TRUE(sheet.Window().isVisible());
            EXPECT_EQ(sheet.Tabs()->currentIndex(), 2);
            sheet.Type(IDC_JOBS, "64");
            sheet.Ok();
        });
        EXPECT_EQ(Doc().m_cutSettings.jobs, 64u);
    }
}

// The recovery percentage: 0 (none) by default, 0 to 100 as the writers are checked; a cut
// with it set writes the index and volumes that par2 verifies, and the next start shows it.
TEST_F(OptionsSheetTest, TheRecoveryPercentReachesTheNextCutAndTheNextStart) {
    const std::string source = MakeFile("movie.bin", 2000);
    Doc().AddCutFile(source);
    Options([](const Sheet& sheet) {
        sheet.ClickTab(2);
        EXPECT_EQ(sheet.Edit(IDC_RECOVERY)->text(), "0");
        sheet.Type(IDC_RECOVERY, "101");
        const QString prompt = sheet.AnswerBox([&] { sheet.Ok(); });
        EXPECT_EQ(prompt, "0 から 100 までの整数を入力してください。");
        ASSERT_TRUE(sheet.Window().isVisible());
        sheet.Type(IDC_RECOVERY, "50");
        sheet.Ok();
    });
    EXPECT_EQ(Doc().m_cutSettings.recoveryPercent, 50u);
    ASSERT_TRUE(Frame().OnCommand(ID_CUT));
    EXPECT_TRUE(Exists(Path("movie.par2")));
    EXPECT_TRUE(Exists(Path("movie.vol000+01.par2")));
    if (std::system("command -v par2 >/dev/null 2>&1") == 0) {
        const std::string check =
            "cd '" + m_dir.Path() + "' && OMP_NUM_THREADS=1 par2 verify -q movie.par2 >/dev/null";
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    End();
    EXPECT_EQ(profile::GetProfileInt("Advanced", "RecoveryPercent", -1), 50);
    Start();
    Options([](const Sheet& sheet) {
        sheet.ClickTab(2);
        EXPECT_EQ(sheet.Edit(IDC_RECOVERY)->text(), "50");
        sheet.Type(IDC_RECOVERY, "0");
        sheet.Ok();
    });
    EXPECT_EQ(Doc().m_cutSettings.recoveryPercent, 0u);
}

}  // namespace
