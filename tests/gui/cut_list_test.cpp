#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/kestrup_view.h"
#include "app/main_frame.h"
#include "controls/file_list_ctrl.h"
#include "document/kestrup_doc.h"
#include "framework/message_box.h"
#include "framework/modal_dialog_window.h"
#include "res/icon_table.h"
#include "res/resource.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/file_util.h"
#include "tests/support/scripted_prompt.h"

namespace {

using test_support::Exists;
using test_support::LogBytes;
using test_support::PromptStep;
using test_support::ReadFile;
using test_support::ScriptedPrompt;

using Paths = std::vector<std::string>;

constexpr platform::PromptStyle kOverwrite = MB_YESNO | MB_ICONEXCLAMATION;

// Records the text and the parent of every progress dialog shown, in order: one per job cut.
class ProgressLog : public QObject {
public:
    ProgressLog() { qApp->installEventFilter(this); }
    ~ProgressLog() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Show) {
            if (auto* pWindow = qobject_cast<CModalDialogWindow*>(pObject)) {
                texts.push_back(pWindow->findChild<QLabel*>("IDC_PROGRESS_TEXT")->text());
                parents.push_back(pWindow->parentWidget());
            }
        }
        return false;
    }

    QStringList texts;
    QList<QWidget*> parents;
};

QString CuttingText(const std::string& path) {
    return QString("\"%1\"を分割中...").arg(QString::fromStdString(path));
}

class CutListTest : public AppTest {
protected:
    // Three sources of 250 bytes: three pieces each.
    Paths ThreeFiles() {
        Paths paths;
        for (const char* name : {"a.bin", "b.bin", "c.bin"}) paths.push_back(MakeFile(name, 250));
        return paths;
    }
    void Add(const Paths& paths) {
        for (const std::string& path : paths) Doc().AddCutFile(path);
    }
    bool FullyCut(const std::string& stem) const {
        return ReadFile(Path(stem + ".000")) + ReadFile(Path(stem + ".001")) +
                   ReadFile(Path(stem + ".002")) ==
               ReadFile(Path(stem + ".bin"));
    }
};

// The list holds each path once, byte for byte: a second add is refused whichever way it
// comes, and a name differing only in case is another file with a row of its own.
TEST_F(CutListTest, EachPathOnceWithCaseVariantsAsTwoFiles) {
    const std::string upper = MakeFile("A.TXT", 10);
    const std::string lower = MakeFile("a.txt", 20);
    {
        ScriptedPrompt prompt({{IDP_ALREADY_ADDED, MB_OK, IDOK}, {IDP_ALREADY_ADDED, MB_OK, IDOK}});
        Doc().AddCutFile(upper);
        Doc().AddCutFile(lower);
        Doc().AddCutFile(upper);
        Drop({lower});
    }
    EXPECT_EQ(RowTexts(), (Paths{upper, lower}));
    EXPECT_EQ(JobPaths(), (Paths{upper, lower}));

    // The lower row's path removes the lower row, not the first row that matches without case.
    Doc().RemoveCutFile(lower);
    EXPECT_EQ(RowTexts(), (Paths{upper}));
    EXPECT_EQ(JobPaths(), (Paths{upper}));
    EXPECT_EQ(List().topLevelItem(0)->text(1), "10");
}

// What cannot be cut leaves no row and no job: the document's message for what cannot be
// read, the job's own for what cannot be mapped. Nothing waits on a named pipe.
TEST_F(CutListTest, DroppedFilesThatCannotBeCutLeaveNoRow) {
    const std::string kept = MakeFile("kept.bin", 5);
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
    struct Case {
        std::string path;
        platform::StringId message;
        std::string arg = {};  // what the message names
    };
    const Case cases[] = {
        {Path("folder"), IDP_FOLDER_NOT_CUT, Path("folder")},
        {MakeFile("empty", 0), IDP_MAPPING_FAILED},
        {Path("pipe"), IDP_CANNOT_OPEN},
        {Path("missing"), IDP_CANNOT_OPEN},
    };
    Drop({kept});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedPrompt prompt({{c.message, MB_OK, IDOK, {}, c.arg}});
        Drop({c.path});
        EXPECT_EQ(RowTexts(), (Paths{kept}));
        EXPECT_EQ(JobPaths(), (Paths{kept}));
    }
}

// With the icon theme the program falls back on, a common file type has an icon of its own.
TEST_F(CutListTest, CommonFileTypesGetTheirThemeIcon) {
    Add({MakeFile("notes.txt", 10), MakeFile("movie.kpl", 10)});
    const QImage fileIcon =
        QIcon(QString::fromUtf8(res::IconImage(IDI_FILE).data())).pixmap(16, 16).toImage();
    EXPECT_NE(List().topLevelItem(0)->icon(0).pixmap(16, 16).toImage(), fileIcon);
    EXPECT_EQ(List().topLevelItem(1)->icon(0).pixmap(16, 16).toImage(), fileIcon);
}

TEST_F(CutListTest, AddCommandTakesEveryChosenFileInOrder) {
    const Paths files = ThreeFiles();
    std::vector<QWidget*> parents;
    Doc().m_fnChooseCutFiles = [&](QWidget* pParent) {
        parents.push_back(pParent);
        return std::list<std::string>{files[2], files[0], files[2], files[1]};
    };
    {
        // A refused file does not stop the others.
        ScriptedPrompt prompt({{IDP_ALREADY_ADDED, MB_OK, IDOK}});
        Key(Qt::Key_A);
    }
    EXPECT_EQ(parents, (std::vector<QWidget*>{&Frame()}));
    EXPECT_EQ(RowTexts(), (Paths{files[2], files[0], files[1]}));
    EXPECT_EQ(JobPaths(), RowTexts());
}

// The system dialog: its title, one filter that shows every file, several files at once;
// Cancel adds nothing.
TEST_F(CutListTest, AddCommandAsksWithTheFileDialog) {
    const Paths files = {MakeFile("README", 7), MakeFile("movie.avi", 9)};
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        QString title;
        QStringList filters;
        QString shownFilter;
        bool multiple = false;
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDialog, nullptr);
            title = pDialog->windowTitle();
            filters = pDialog->nameFilters();
            shownFilter = pDialog->findChild<QComboBox*>("fileTypeCombo")->currentText();
            multiple = pDialog->fileMode() == QFileDialog::ExistingFiles;
            pDialog->setDirectory(QString::fromStdString(m_dir.Path()));
            pDialog->selectFile("\"README\" \"movie.avi\"");
            // The dialog's own Open, which checks the selection.
            QDialog* pBase = pDialog;
            if (accept) {
                pBase->accept();
            } else {
                pBase->reject();
            }
        });
        EXPECT_TRUE(Frame().OnCommand(ID_CUT_ADD));
        EXPECT_EQ(title, "ﾌｧｲﾙの追加");
        EXPECT_EQ(filters.size(), 1);
        EXPECT_EQ(shownFilter, "全てのﾌｧｲﾙ(*.*)");
        EXPECT_TRUE(multiple);
        EXPECT_EQ(RowTexts(), accept ? files : Paths{});
    }
}

TEST_F(CutListTest, SelectOnlyCutsTheSelectedFilesInListOrder) {
    const Paths files = ThreeFiles();
    Add(files);
    Doc().m_bCutSelectOnly = true;
    EXPECT_FALSE(Enabled(ID_CUT));
    EXPECT_TRUE(Enabled(ID_CUT_DELETEALL));

    ProgressLog progress;
    Key(Qt::Key_C);
    EXPECT_TRUE(progress.texts.isEmpty());

    SelectRows({2, 0});
    EXPECT_TRUE(Enabled(ID_CUT));
    Key(Qt::Key_C);
    EXPECT_EQ(progress.texts, (QStringList{CuttingText(files[0]), CuttingText(files[2])}));
    // Each job's window belongs to the main window, also when no window is active between jobs.
    EXPECT_EQ(progress.parents, (QList<QWidget*>{&Frame(), &Frame()}));
    EXPECT_TRUE(FullyCut("a") && FullyCut("c"));
    EXPECT_FALSE(Exists(Path("b.000")));
    EXPECT_EQ(ReadFile(Path("c.kpl")), LogBytes("c.bin", {"c.000", "c.001", "c.002"}));
}

// Cancel ends only the run it was pressed in; every job stays and cuts again.
TEST_F(CutListTest, CancelStopsOneRunAndTheNextCutRunsThemAll) {
    const Paths files = ThreeFiles();
    Add(files);
    test_support::WriteFile(Path("a.000"), "old");
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kOverwrite, IDYES, PressCancel}});
        ProgressLog progress;
        Key(Qt::Key_C);
        EXPECT_EQ(progress.texts.size(), 3);
    }
    EXPECT_EQ(ReadFile(Path("a.000")), ReadFile(files[0]).substr(0, kCutSize));
    EXPECT_FALSE(Exists(Path("a.001")));
    EXPECT_FALSE(Exists(Path("a.kpl")));
    EXPECT_TRUE(FullyCut("b") && FullyCut("c"));
    EXPECT_TRUE(Exists(Path("c.kpl")));
    EXPECT_EQ(JobPaths(), files);
    EXPECT_EQ(RowTexts(), files);

    for (const char* stem : {"b", "c"}) {
        for (const char* ext : {".000", ".001", ".002", ".kpl"})
            ::unlink(Path(stem + std::string(ext)).c_str());
    }
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kOverwrite, IDYES}});
        Key(Qt::Key_C);
    }
    EXPECT_TRUE(FullyCut("a") && FullyCut("b") && FullyCut("c"));
    EXPECT_EQ(ReadFile(Path("a.kpl")), LogBytes("a.bin", {"a.000", "a.001", "a.002"}));
}

// After a key in the list the main window has the keys, so Ctrl+D removes the selection; the
// other rows keep their order.
TEST_F(CutListTest, DeleteRemovesTheSelectedRowsAndDeleteAllTheRest) {
    const Paths files = {MakeFile("1", 1), MakeFile("2", 2), MakeFile("3", 3), MakeFile("4", 4)};
    Add(files);
    EXPECT_FALSE(Enabled(ID_CUT_DELETE));
    SelectRows({0});
    // The keyboard walks the list, which keeps the focus; the window's accelerators fire
    // from it.
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    List().setFocus();
    QTest::keyClick(Frame().windowHandle(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(Frame().windowHandle(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &List());
    EXPECT_EQ(List().GetSelectedFiles()->size(), 3u);
    SelectRows({1, 3});
    List().setFocus();
    QTest::keyClick(Frame().windowHandle(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(RowTexts(), (Paths{files[0], files[2]}));
    EXPECT_EQ(JobPaths(), RowTexts());

    EXPECT_TRUE(Frame().OnCommand(ID_CUT_DELETEALL));
    EXPECT_TRUE(RowTexts().empty());
    EXPECT_TRUE(Doc().m_CutList.empty());
    EXPECT_FALSE(Enabled(ID_CUT_DELETEALL));
}

// The rules follow the page shown, the list and its selection; a disabled command's
// accelerator does nothing.
TEST_F(CutListTest, CutCommandsFollowThePageTheListAndTheSelection) {
    int asked = 0;
    Doc().m_fnChooseCutFiles = [&](QWidget*) {
        ++asked;
        return std::list<std::string>{};
    };
    struct State {
        bool add, cut, remove, removeAll;
    };
    const auto expect = [this](const State& s) {
        EXPECT_EQ(Enabled(ID_CUT_ADD), s.add);
        EXPECT_EQ(Enabled(ID_CUT), s.cut);
        EXPECT_EQ(Enabled(ID_CUT_DELETE), s.remove);
        EXPECT_EQ(Enabled(ID_CUT_DELETEALL), s.removeAll);
    };

    expect({true, false, false, false});
    ProgressLog progress;
    Key(Qt::Key_C);
    EXPECT_TRUE(progress.texts.isEmpty());

    Add({MakeFile("x.bin", 10)});
    expect({true, true, false, true});
    SelectRows({0});
    expect({true, true, true, true});

    ClickTab(1);
    expect({false, false, false, false});
    Key(Qt::Key_A);
    Key(Qt::Key_C);
    Key(Qt::Key_D);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(progress.texts.isEmpty());
    EXPECT_EQ(RowTexts().size(), 1u);
    EXPECT_FALSE(Frame().OnCommand(ID_CUT_DELETEALL));
    EXPECT_EQ(RowTexts().size(), 1u);

    ClickTab(0);
    Key(Qt::Key_A);
    EXPECT_EQ(asked, 1);
}

// A right-click picks the menu by the selection it leaves; the menus carry the window's
// commands, and a choice is carried out by the document.
TEST_F(CutListTest, RightClickShowsTheMenuOfTheSelection) {
    const Paths files = {MakeFile("one", 1), MakeFile("two", 2)};
    Add(files);
    struct Shown {
        QStringList items;
        bool cutEnabled = false;
    };
    const auto rightClick = [this](QPoint at, res::CommandId choose) {
        Shown shown;
        QTimer::singleShot(0, [&shown, choose] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(pMenu, nullptr);
            for (QAction* pAction : pMenu->actions()) {
                shown.items << (pAction->isSeparator() ? QString("-") : pAction->text());
                if (res::CommandId{pAction->data().toUInt()} == ID_CUT)
                    shown.cutEnabled = pAction->isEnabled();
                if (res::CommandId{pAction->data().toUInt()} == choose)
                    pMenu->setActiveAction(pAction);
            }
            QTest::keyClick(pMenu, choose != res::CommandId{} ? Qt::Key_Return : Qt::Key_Escape);
        });
        QTest::mouseClick(List().viewport(), Qt::RightButton, {}, at);
        return shown;
    };

    const QPoint below(10, List().viewport()->height() - 5);
    const Shown none = rightClick(below, res::CommandId{});
    EXPECT_EQ(none.items, (QStringList{"分割(&C)\tCTRL+C", "-", "ﾌｧｲﾙの追加(&A)...\tCTRL+A"}));
    EXPECT_TRUE(none.cutEnabled);

    const Shown row = rightClick(RowCenter(1), ID_CUT_DELETE);
    EXPECT_EQ(row.items, (QStringList{"分割(&C)\tCTRL+C", "-", "ﾌｧｲﾙの削除(&D)\tCTRL+D"}));
    EXPECT_EQ(RowTexts(), (Paths{files[0]}));
    EXPECT_EQ(JobPaths(), RowTexts());
}

// As a person would: files dropped from a file manager, Ctrl+C, the overwrite question
// answered in its box while the progress dialog is up, the pieces and logs on the disk.
TEST_F(CutListTest, DropCutAndAnswerEndToEnd) {
    CMessageBox::Install();
    const std::string movie = MakeFile("movie 分割.avi", 230);
    const std::string notes = MakeFile("notes", 40);
    test_support::WriteFile(Path("movie 分割.001"), "stale");

    Drop({movie, notes});
    ASSERT_EQ(RowTexts(), (Paths{movie, notes}));
    EXPECT_EQ(List().topLevelItem(0)->text(1), "230");

    // Each question is read once and answered with a click on Yes, again on the next tick
    // should the click come before the box is up.
    QStringList questions;
    QPointer<CMessageBox> pAsking;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            auto* pBox = qobject_cast<CMessageBox*>(pWindow);
            if (!pBox || !pBox->isVisible() || !pBox->windowHandle()->isExposed()) continue;
            if (pBox != pAsking) {
                pAsking = pBox;
                questions << pBox->text();
            }
            for (QAbstractButton* pButton : pBox->buttons()) {
                if (pButton->text() != "はい(&Y)") continue;
                // The box may be gone once the click is handled.
                QTest::mouseClick(pButton, Qt::LeftButton);
                return;
            }
        }
    });
    person.start(5);
    ProgressLog progress;
    Key(Qt::Key_C);
    person.stop();

    EXPECT_EQ(questions, (QStringList{"すでにﾌｧｲﾙが存在します。上書きしてもよろしいですか。"}));
    EXPECT_EQ(progress.texts, (QStringList{CuttingText(movie), CuttingText(notes)}));
    const std::string source = ReadFile(movie);
    EXPECT_EQ(ReadFile(Path("movie 分割.000")), source.substr(0, 100));
    EXPECT_EQ(ReadFile(Path("movie 分割.001")), source.substr(100, 100));
    EXPECT_EQ(ReadFile(Path("movie 分割.002")), source.substr(200));
    EXPECT_EQ(ReadFile(Path("movie 分割.kpl")),
              LogBytes("movie 分割.avi", {"movie 分割.000", "movie 分割.001", "movie 分割.002"}));
    EXPECT_EQ(ReadFile(Path("notes.000")), ReadFile(notes));
    EXPECT_EQ(ReadFile(Path("notes.kpl")), LogBytes("notes", {"notes.000"}));
    EXPECT_EQ(RowTexts(), (Paths{movie, notes}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

// The job maps its file when it is added; a file cut short before the cut must fail that cut
// (the scan for line feeds would meet pages beyond the new end) and leave the rest to run.
TEST_F(CutListTest, AFileShortenedAfterItWasAddedFailsItsCutAndTheOthersRun) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    test_support::WriteFile(Path("a.bin"), std::string(3 * page, 'a'));
    const Paths files = {Path("a.bin"), MakeFile("b.bin", 250), MakeFile("c.bin", 250)};
    Add(files);
    ASSERT_EQ(::truncate(files[0].c_str(), static_cast<off_t>(page)), 0);
    ChangeCutSettings([](CutSettings& settings) { settings.textCutMode = true; });
    {
        ScriptedPrompt prompt({{IDP_SOURCE_CHANGED, MB_OK, IDOK}});
        Key(Qt::Key_C);
    }
    EXPECT_FALSE(Exists(Path("a.000")));
    EXPECT_FALSE(Exists(Path("a.kpl")));
    EXPECT_EQ(ReadFile(files[0]), std::string(page, 'a'));
    EXPECT_TRUE(Exists(Path("b.kpl")) && Exists(Path("c.kpl")));
    EXPECT_EQ(RowTexts(), files);
}

// A file named on the command line relative to the current folder becomes a job with its
// full path, whose pieces lie beside it.
TEST_F(CutListTest, ARelativePathIsAddedAsAFullPath) {
    MakeFile("README", 250);
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(Path(""));
    Doc().AddCutFile("./README");
    std::filesystem::current_path(saved);
    EXPECT_EQ(RowTexts(), (Paths{Path("") + "./README"}));
    EXPECT_EQ(JobPaths(), (Paths{Path("") + "./README"}));
    Key(Qt::Key_C);
    EXPECT_EQ(
        ReadFile(Path("README.000")) + ReadFile(Path("README.001")) + ReadFile(Path("README.002")),
        ReadFile(Path("README")));
    EXPECT_TRUE(Exists(Path("README.kpl")));
    EXPECT_FALSE(Exists(Path(".000")));
}
