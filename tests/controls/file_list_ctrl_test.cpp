/*
 * Puts CFileListCtrl into a real window and checks its rows, icons, selection, menus, drops and
 * stored column widths. The fixture builds a new window for each test and clears the list's stored
 * settings first, so widths from one test cannot reach the next. Files are made in a temporary
 * folder, go in through AddFile and are read back from the tree items or GetSelectedFiles. Tests
 * with mouse or keyboard input call ShowActive first, since this define routes mouse events
 * through the window's native handle. It has to stand before the Qt Test header to take effect.
 */
#define QTEST_QPA_MOUSE_HANDLING
#include "controls/file_list_ctrl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "res/icon_table.h"
#include "res/resource.h"
#include "settings/profile.h"

namespace {

namespace fs = std::filesystem;

// Icons have no comparison of their own, so the tests compare pixels, with both sides drawn at the
// same size.
QImage Picture(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

class FileListCtrlTest : public ::testing::Test {
protected:
    // An icon theme that knows the common file types, as a desktop has.
    static void SetUpTestSuite() {
        // The theme belongs to the whole application, so setting it once for the suite is enough.
        // The search path is extended, which keeps Qt's own entries.
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << "/usr/share/icons");
        QIcon::setThemeName("Adwaita");
    }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // This must come before CreateList, because a new list takes its widths from these stored
        // values.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orlenby", "Kestrup")
            .remove("FileListCtrl");
        CreateList();
    }

    // Replacing m_pMain destroys the previous window together with its list, so any item pointer
    // from before the call is no longer valid. The width test calls this a second time to get a
    // fresh list.
    void CreateList() {
        m_pMain = std::make_unique<QWidget>();
        auto* pLayout = new QVBoxLayout(m_pMain.get());
        m_pList = new CFileListCtrl(m_pMain.get());
        pLayout->addWidget(m_pList);
        m_pList->Initialize();
        m_pMain->resize(400, 300);
    }

    void ShowActive() {
        m_pMain->show();
        m_pMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pMain.get()));
    }

    std::string Path(const std::string& name) const {
        return (fs::path(m_dir.path().toStdString()) / name).string();
    }

    std::string MakeFile(const std::string& name, const std::string& content = "text\n") const {
        const std::string path = Path(name);
        // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
        // statement, so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::string MakeSparseFile(const std::string& name, std::uint64_t size) const {
        const std::string path = MakeFile(name, "");
        // Growing the file writes no data, so even the 5 GiB case takes hardly any space where the
        // file system supports holes.
        fs::resize_file(path, size);
        return path;
    }

    // Column 0 holds the path just as it was given to AddFile, column 1 the size in bytes.
    std::vector<std::string> RowTexts(int column = 0) const {
        std::vector<std::string> texts;
        for (int row = 0; row < m_pList->topLevelItemCount(); ++row)
            texts.push_back(m_pList->topLevelItem(row)->text(column).toStdString());
        return texts;
    }

    // Copies the control's own list, which the next GetSelectedFiles call rebuilds. A set is used
    // so that the order of selection does not matter to the checks.
    std::set<std::string> Selected() const {
        const std::list<std::string>* pFiles = m_pList->GetSelectedFiles();
        return {pFiles->begin(), pFiles->end()};
    }

    // The point is in viewport coordinates, so clicks must be sent to viewport() and not to the
    // list, whose header would shift them.
    QPoint RowCenter(int row) const {
        return m_pList->visualItemRect(m_pList->topLevelItem(row)).center();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_pMain;
    // Owned by m_pMain through Qt's parent link, so it is invalid once that window is destroyed.
    CFileListCtrl* m_pList = nullptr;
};

// Sizes around the 32-bit limits show whether any of them gets cut down on the way.
TEST_F(FileListCtrlTest, RowsAppendInOrderWithFullSizeInDigits) {
    // 2147483648 is one more than a signed 32-bit number holds. Cut to 32 bits, 4294967296 would
    // show as 0 and 5368709120 as 1073741824. The names are out of alphabetical order, so a list
    // that sorted its rows would fail too.
    const std::vector<std::pair<std::string, std::uint64_t>> files = {
        {"zeta.bin", 3},
        {"alpha.img", 1457152},
        {"two_gib.iso", 2147483648ULL},
        {"four_gib.iso", 4294967296ULL},
        {"five_gib.iso", 5368709120ULL},
        {"empty", 0},
    };
    std::vector<std::string> paths;
    std::vector<std::string> sizes;
    for (const auto& [name, size] : files) {
        paths.push_back(MakeSparseFile(name, size));
        sizes.push_back(std::to_string(size));
        ASSERT_TRUE(m_pList->AddFile(paths.back())) << name;
    }

    EXPECT_EQ(RowTexts(0), paths);
    EXPECT_EQ(RowTexts(1), sizes);
    const QTreeWidgetItem* pRow = m_pList->topLevelItem(0);
    EXPECT_EQ(pRow->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Testing the one bit accepts both an explicit left alignment and none set at all.
    EXPECT_EQ(pRow->textAlignment(0) & Qt::AlignRight, 0);
}

// A named pipe without a writer is refused at once: opening it to read would wait for one.
TEST_F(FileListCtrlTest, FolderPipeOrMissingFileIsRefusedWithoutARow) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
    EXPECT_FALSE(m_pList->AddFile(Path("folder")));
    EXPECT_FALSE(m_pList->AddFile(Path("pipe")));
    EXPECT_FALSE(m_pList->AddFile(Path("missing.txt")));
    EXPECT_EQ(m_pList->topLevelItemCount(), 0);
}

// Files of this program's own making (its log files, the program itself) and files the type
// database cannot name get the program's file icon; other types get the theme's.
TEST_F(FileListCtrlTest, FileTypeIconOrTheDefaultOne) {
    const QImage defaultPicture =
        Picture(QIcon(QString::fromUtf8(res::IconImage(IDI_FILE).data())));
    // Two null images compare equal, so without this check a missing default picture could let the
    // comparisons below pass.
    ASSERT_FALSE(defaultPicture.isNull());

    // The running test is the program itself here, so its own path must get the default icon.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string selfCopy = Path("other_tool");
    // The copy has the same content under another path, so a check by file type alone would
    // wrongly treat it as the program.
    fs::copy_file(self, selfCopy);

    struct Case {
        std::string path;
        const char* themeIcon;  // nullptr: the default icon
    };
    // The two .kpl names show that the extension counts in either case. The binary content is
    // given with its length because it starts with a zero byte, where a plain C string would end.
    const std::vector<Case> cases = {
        {MakeFile("movie.kpl"), nullptr},
        {MakeFile("MOVIE.KPL"), nullptr},
        {self, nullptr},
        {MakeFile("unknown", std::string("\x00\x01\x02\xfe\xff\x00\x7f", 7)), nullptr},
        {MakeFile("notes.txt"), "text-x-generic"},
        {MakeFile("photo.png", "\x89PNG\r\n\x1a\n"), "image-x-generic"},
        // The same kind of file as the program, but not the program.
        {selfCopy, ""},
    };
    // Rows are appended in order, so row n belongs to case n in the loop below.
    for (const Case& c : cases) ASSERT_TRUE(m_pList->AddFile(c.path)) << c.path;

    for (int row = 0; row < static_cast<int>(cases.size()); ++row) {
        const Case& c = cases[row];
        const QImage picture = Picture(m_pList->topLevelItem(row)->icon(0));
        ASSERT_FALSE(picture.isNull()) << c.path;
        if (c.themeIcon == nullptr) {
            EXPECT_EQ(picture, defaultPicture) << c.path;
            continue;
        }
        EXPECT_NE(picture, defaultPicture) << c.path;
        // An empty name asks just for something other than the default icon, without fixing which
        // one the theme gives.
        if (*c.themeIcon != '\0') {
            EXPECT_EQ(picture, Picture(QIcon::fromTheme(c.themeIcon))) << c.path;
        }
    }
}

// Two names differing only in case are two files: each removal takes its own row.
TEST_F(FileListCtrlTest, RemoveFileMatchesTheExactPathCaseIncluded) {
    const std::string upper = MakeFile("A.TXT");
    const std::string lower = MakeFile("a.txt");
    const std::string other = MakeFile("b.txt");
    for (const std::string& path : {upper, lower, other}) ASSERT_TRUE(m_pList->AddFile(path));

    EXPECT_TRUE(m_pList->RemoveFile(lower));
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{upper, other}));

    // The path is gone although A.TXT is still listed; a comparison that ignored case would remove
    // that row here. The same goes for B.TXT and the b.txt row.
    EXPECT_FALSE(m_pList->RemoveFile(lower));
    EXPECT_FALSE(m_pList->RemoveFile(Path("B.TXT")));
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{upper, other}));

    EXPECT_TRUE(m_pList->RemoveFile(upper));
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{other}));
}

TEST_F(FileListCtrlTest, SelectionIsRebuiltAtEachCall) {
    std::vector<std::string> paths;
    for (const char* name : {"one", "two", "three", "four"}) {
        paths.push_back(MakeFile(name));
        ASSERT_TRUE(m_pList->AddFile(paths.back()));
    }
    ShowActive();
    EXPECT_TRUE(Selected().empty());

    // The plain click selects row 0 alone, and the two Ctrl clicks add rows 3 and 2 to it.
    QTest::mouseClick(m_pList->viewport(), Qt::LeftButton, {}, RowCenter(0));
    QTest::mouseClick(m_pList->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCenter(3));
    QTest::mouseClick(m_pList->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCenter(2));
    const std::list<std::string>* pFirst = m_pList->GetSelectedFiles();
    EXPECT_EQ(Selected(), (std::set<std::string>{paths[0], paths[2], paths[3]}));

    m_pList->clearSelection();
    EXPECT_TRUE(Selected().empty());
    // The same address comes back with new content, so a caller who needs a selection beyond the
    // next call must copy it.
    EXPECT_EQ(m_pList->GetSelectedFiles(), pFirst);
}

// A right-click selects the row under it (or, below the rows, clears the selection) before
// the menu is chosen; the menu key takes the selection as it stands.
TEST_F(FileListCtrlTest, ContextMenuFollowsTheSelection) {
    for (const char* name : {"one", "two"}) ASSERT_TRUE(m_pList->AddFile(MakeFile(name)));
    std::vector<unsigned> asked;
    // The handler stands in for the menu and records which one was asked for, so nothing pops up
    // and waits for input.
    m_pList->SetPopupMenuHandler(
        [&](unsigned nMenuId, const QPoint&) { asked.push_back(nMenuId); });
    ShowActive();
    // Near the bottom of a window 300 pixels high, well under two rows; the assertion confirms
    // that no item is there.
    const QPoint below(10, m_pList->viewport()->height() - 5);
    ASSERT_EQ(m_pList->itemAt(below), nullptr);

    QTest::mouseClick(m_pList->viewport(), Qt::RightButton, {}, RowCenter(1));
    EXPECT_EQ(Selected(), (std::set<std::string>{Path("two")}));
    QTest::mouseClick(m_pList->viewport(), Qt::RightButton, {}, below);
    EXPECT_TRUE(Selected().empty());
    // The key is sent to the window, which passes it to the widget with the focus, so the list
    // must have it first. The click below the rows has just cleared the selection, so this first
    // key press asks for the menu without one.
    m_pList->setFocus();
    QTest::keyClick(m_pMain->windowHandle(), Qt::Key_Menu);
    m_pList->topLevelItem(0)->setSelected(true);
    m_pList->setFocus();
    QTest::keyClick(m_pMain->windowHandle(), Qt::Key_Menu);

    // In order: right-click on a row, right-click below the rows, menu key with nothing selected,
    // menu key with row 0 selected.
    EXPECT_EQ(asked, (std::vector<unsigned>{IDR_POPUP_CUTSEL, IDR_POPUP_CUTNOSEL,
                                            IDR_POPUP_CUTNOSEL, IDR_POPUP_CUTSEL}));
}

TEST_F(FileListCtrlTest, PlainMenuShowsTheTableAndReportsTheChoice) {
    ASSERT_TRUE(m_pList->AddFile(MakeFile("one")));
    QSignalSpy chosen(m_pList, &CFileListCtrl::CommandChosen);
    ShowActive();

    QStringList shown;
    // Queued before the click so that it runs from the event loop while the menu is open. It notes
    // the entries, makes the delete command active and lets Return choose it. Without an open menu
    // it returns early, and the empty list of entries fails the test.
    QTimer::singleShot(0, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr) return;
        for (QAction* pAction : pMenu->actions()) {
            shown << (pAction->isSeparator() ? QString("-") : pAction->text());
            // Each action carries its command's number as data, so the entry is found without
            // relying on its text.
            if (res::CommandId{pAction->data().toUInt()} == ID_CUT_DELETE)
                pMenu->setActiveAction(pAction);
        }
        QTest::keyClick(pMenu, Qt::Key_Return);
    });
    // No handler is set in this test, so the list opens its own menu.
    QTest::mouseClick(m_pList->viewport(), Qt::RightButton, {}, RowCenter(0));

    EXPECT_EQ(shown, (QStringList{"分割(&C)\tCTRL+C", "-", "ﾌｧｲﾙの削除(&D)\tCTRL+D"}));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().value<res::CommandId>(), ID_CUT_DELETE);
}

TEST_F(FileListCtrlTest, ColumnsHaveHeadingsAndDefaultWidths) {
    const QTreeWidgetItem* pHeader = m_pList->headerItem();
    EXPECT_EQ(pHeader->text(0), "ﾌｧｲﾙ名");
    EXPECT_EQ(pHeader->text(1), "ｻｲｽﾞ");
    EXPECT_EQ(pHeader->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // SetUp cleared the stored widths, so these are the built-in ones.
    EXPECT_EQ(m_pList->header()->sectionSize(0), 150);
    EXPECT_EQ(m_pList->header()->sectionSize(1), 100);
}

// Widths dragged by the user are stored as the list goes and used by the next one.
TEST_F(FileListCtrlTest, DraggedColumnWidthsComeBackNextTime) {
    ShowActive();
    QHeaderView* pHeader = m_pList->header();
    const int y = pHeader->height() / 2;
    // The first column is 150 wide and covers x from 0 to 149, so the press lands on its right
    // edge, where a drag resizes it. Moving 40 pixels to 189 makes it 190.
    QTest::mousePress(pHeader->viewport(), Qt::LeftButton, {}, QPoint(149, y));
    QTest::mouseMove(pHeader->viewport(), QPoint(189, y));
    QTest::mouseRelease(pHeader->viewport(), Qt::LeftButton, {}, QPoint(189, y));
    ASSERT_EQ(pHeader->sectionSize(0), 190);
    // The second width is set by a call, which must be stored just as a dragged one is.
    pHeader->resizeSection(1, 64);

    // Destroying the window destroys the list, and that is when the widths are saved. Reading -1
    // afterwards would mean that nothing was stored.
    m_pMain.reset();
    EXPECT_EQ(profile::GetProfileInt("FileListCtrl", "FileNameWidth", -1), 190);
    EXPECT_EQ(profile::GetProfileInt("FileListCtrl", "SizeWidth", -1), 64);

    CreateList();
    EXPECT_EQ(m_pList->header()->sectionSize(0), 190);
    EXPECT_EQ(m_pList->header()->sectionSize(1), 64);
}

// The list acts on one key, then the main window has the focus, so its accelerators get the
// keys that follow.
TEST_F(FileListCtrlTest, TheKeyboardWalksTheListWhichKeepsTheFocus) {
    for (const char* name : {"one", "two", "three", "four"}) {
        ASSERT_TRUE(m_pList->AddFile(MakeFile(name)));
    }
    ShowActive();
    m_pList->setCurrentItem(m_pList->topLevelItem(0));
    m_pList->setFocus();
    ASSERT_TRUE(m_pList->hasFocus());
    // Each Down key moves the selection on by one row, starting from row 0, and must leave the
    // focus on the list or the next key would go elsewhere.
    for (const char* expected : {"two", "three", "four"}) {
        QTest::keyClick(m_pMain->windowHandle(), Qt::Key_Down);
        EXPECT_EQ(Selected(), (std::set<std::string>{Path(expected)}));
        EXPECT_TRUE(m_pList->hasFocus());
    }
    // Home returns to the first row, and Shift with Down extends the selection from there, which
    // leaves two rows selected.
    QTest::keyClick(m_pMain->windowHandle(), Qt::Key_Home);
    QTest::keyClick(m_pMain->windowHandle(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::set<std::string>{Path("one"), Path("two")}));
}

// Each dropped path goes to the handler in order, folders included and names decoded; the
// drop is taken as a copy whatever the file manager proposed.
TEST_F(FileListCtrlTest, DroppedPathsAreHandedOverOneByOne) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("a folder"));
    const std::vector<std::string> paths = {MakeFile("movie 分割.avi"), Path("a folder"),
                                            MakeFile("second.bin")};
    std::vector<std::string> handed;
    m_pList->SetDropHandler([&](const std::string& strPath) { handed.push_back(strPath); });

    QMimeData mime;
    QList<QUrl> urls;
    // The URL form encodes the space and the Japanese characters, so the handler gets the original
    // path back just if the list decodes it.
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    mime.setUrls(urls);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    const QPoint at(20, 20);
    QWidget* pViewport = m_pList->viewport();

    // The events are built by hand and sent to the viewport in the order of a real drag: enter,
    // move, drop.
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pViewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pViewport, &move);
    EXPECT_TRUE(move.isAccepted());
    // Shift makes Qt propose a move, which the next line confirms. Accepting that could lead the
    // source to delete its files, so the list must change the action to a copy.
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(drop.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(pViewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);

    EXPECT_EQ(handed, paths);
    // The list adds no rows for a drop by itself; what becomes of the paths is up to the handler.
    EXPECT_EQ(m_pList->topLevelItemCount(), 0);
}

}  // namespace
