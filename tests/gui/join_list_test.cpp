#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/kestrup_view.h"
#include "app/main_frame.h"
#include "controls/file_list_ctrl.h"
#include "controls/file_tree_ctrl.h"
#include "controls/file_tree_delegate.h"
#include "document/kestrup_doc.h"
#include "engine/recovery/recovery_creator.h"
#include "res/resource.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/file_util.h"
#include "tests/support/scripted_prompt.h"

namespace {

using test_support::Exists;
using test_support::LogBytes;
using test_support::ReadFile;
using test_support::ScriptedPrompt;
using test_support::WriteFile;

using Paths = std::vector<std::string>;

constexpr platform::PromptStyle kOverwrite = MB_YESNO | MB_ICONEXCLAMATION;

// Counts the Return and Esc presses that reach a window.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(QWidget* pWindow) : m_pWindow(pWindow) { qApp->installEventFilter(this); }
    ~KeyCounter() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pObject == m_pWindow && pEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(pEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Escape) ++count;
        }
        return false;
    }

    QWidget* m_pWindow;
    int count = 0;
};

class JoinListTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Targets made by hand have their log folder here.
        m_oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(m_dir.Path())));
    }
    void TearDown() override {
        AppTest::TearDown();
        QDir::setCurrent(m_oldCurrent);
    }

    // Pieces of distinct bytes in folder (made below the test folder) and their log file;
    // the log file's path.
    std::string MakeLog(const std::string& folder, const std::string& target, const Paths& pieces) {
        const std::string dir = Path(folder);
        ::mkdir(dir.c_str(), 0755);
        for (const std::string& piece : pieces) {
            WriteFile(dir + "/" + piece, test_support::Pattern(50, ++m_seed));
        }
        const std::string stem = target.substr(0, target.rfind('.'));
        WriteFile(dir + "/" + stem + ".kpl", LogBytes(target, pieces));
        return dir + "/" + stem + ".kpl";
    }

    void OpenLogs(const Paths& logs) {
        Doc().m_fnChooseLogFiles = [logs](QWidget*) {
            return std::list<std::string>(logs.begin(), logs.end());
        };
        ASSERT_TRUE(Frame().OnCommand(ID_APPEND_OPENLOG));
    }
    void AddPieces(const Paths& pieces) {
        Doc().m_fnChoosePieceFiles = [pieces](QWidget*) {
            return std::list<std::string>(pieces.begin(), pieces.end());
        };
        ASSERT_TRUE(Frame().OnCommand(ID_APPEND_ADD));
    }

    QTreeWidgetItem* Target(int n) const { return Tree().topLevelItem(n); }
    QTreeWidgetItem* Piece(int n, int p) const { return Target(n)->child(p); }
    void Select(QTreeWidgetItem* pItem) const {
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Center(pItem));
    }
    QPoint Center(QTreeWidgetItem* pItem) const { return Tree().visualItemRect(pItem).center(); }
    // The open label editor; nullptr when no edit is open.
    QLineEdit* Editor() const {
        for (QLineEdit* pEditor : Tree().viewport()->findChildren<QLineEdit*>()) {
            if (pEditor->isVisible()) return pEditor;
        }
        return nullptr;
    }

    Paths TreeTargets() const {
        Paths texts;
        for (int n = 0; n < Tree().topLevelItemCount(); ++n)
            texts.push_back(Target(n)->text(0).toStdString());
        return texts;
    }
    Paths TreePieces(int n) const {
        Paths texts;
        for (int p = 0; p < Target(n)->childCount(); ++p)
            texts.push_back(Piece(n, p)->text(0).toStdString());
        return texts;
    }
    Paths JobNames() const {
        Paths names;
        for (const auto& pJob : Doc().m_AppendList) names.push_back(pJob->GetName());
        return names;
    }
    Paths JobPieces(int n) const {
        const auto& pJob = *std::next(Doc().m_AppendList.begin(), n);
        return {pJob->GetPieceList().begin(), pJob->GetPieceList().end()};
    }
    // The tree shows the join list exactly: targets in order, each with its pieces in order.
    void ExpectInStep() const {
        ASSERT_EQ(TreeTargets(), JobNames());
        for (int n = 0; n < Tree().topLevelItemCount(); ++n) EXPECT_EQ(TreePieces(n), JobPieces(n));
    }

    std::string Bytes(const Paths& files) const {
        std::string bytes;
        for (const std::string& file : files) bytes += ReadFile(file);
        return bytes;
    }

    QString m_oldCurrent;
    unsigned m_seed = 0;
};

TEST_F(JoinListTest, LogFileShowsItsPiecesInItsFolderAndComesOnce) {
    ClickTab(1);
    const std::string log = MakeLog("disk1", "movie.avi", {"movie.000", "movie.001"});
    MakeLog("disk2", "movie.avi", {"movie.000"});
    {
        // The same log twice, and another log of the same target.
        ScriptedPrompt prompt({{IDP_ALREADY_ADDED, MB_OK, IDOK}, {IDP_ALREADY_ADDED, MB_OK, IDOK}});
        OpenLogs({log, log, Path("disk2/movie.kpl")});
    }
    EXPECT_EQ(TreeTargets(), (Paths{"movie.avi"}));
    EXPECT_EQ(TreePieces(0), (Paths{Path("disk1/movie.000"), Path("disk1/movie.001")}));
    EXPECT_TRUE(Target(0)->isExpanded());
    ExpectInStep();
}

// A log file made on Windows holds Shift-JIS names: the tree shows them decoded.
TEST_F(JoinListTest, ALogMadeOnWindowsShowsItsNamesDecoded) {
    ClickTab(1);
    WriteFile(Path("表.000"), "a");
    WriteFile(Path("w.kpl"),
              LogBytes("\xC3\xBD\xC4.txt", {"\x95\x5C.000", "\x93\xAE\x89\xE6.001"}));
    OpenLogs({Path("w.kpl")});
    EXPECT_EQ(TreeTargets(), (Paths{"ﾃｽﾄ.txt"}));
    EXPECT_EQ(TreePieces(0), (Paths{Path("表.000"), Path("動画.001")}));
    ExpectInStep();
}

// A missing log file is refused and the others come; one that is no log file stops the rest of
// the choice, named in the framework's message, and leaves list and tree as they were.
TEST_F(JoinListTest, UnreadableLogFileStopsTheRestOfTheChoice) {
    ClickTab(1);
    const std::string first = MakeLog("a", "first.bin", {"first.000"});
    const std::string last = MakeLog("c", "last.bin", {"last.000"});
    const std::string bad = Path("bad.kpl");
    WriteFile(bad, LogBytes("bad.bin", {"bad.000", "bad.001"}).substr(0, 14));
    {
        ScriptedPrompt prompt(
            {{IDP_CANNOT_OPEN_LOG, MB_OK, IDOK}, {AFX_IDP_ARCH_ENDOFFILE, MB_OK, IDOK, {}, bad}});
        OpenLogs({Path("missing.kpl"), first, bad, last});
    }
    EXPECT_EQ(TreeTargets(), (Paths{"first.bin"}));
    ExpectInStep();
}

TEST_F(JoinListTest, DroppedFilesGoToTheSelection) {
    ClickTab(1);
    const std::string log = MakeLog("x", "T.bin", {"T.000", "T.001"});
    const std::string other = MakeLog("y", "A.bin", {"A.000"});
    const std::string otherUpper = Path("y/A.KPL");
    ASSERT_EQ(::rename(other.c_str(), otherUpper.c_str()), 0);
    const std::string text = MakeFile("B.TXT", 5);
    OpenLogs({log});

    // Nothing selected: a piece goes nowhere.
    Drop({text}, Tree().viewport());
    ExpectInStep();
    EXPECT_EQ(TreePieces(0).size(), 2u);

    Select(Target(0));
    Drop({otherUpper, text}, Tree().viewport());
    EXPECT_EQ(TreeTargets(), (Paths{"T.bin", "A.bin"}));
    EXPECT_EQ(TreePieces(0), (Paths{Path("x/T.000"), Path("x/T.001"), text}));
    ExpectInStep();

    Select(Piece(0, 0));
    Drop({Path("X"), Path("Y")}, Tree().viewport());
    EXPECT_EQ(TreePieces(0), (Paths{Path("x/T.000"), Path("Y"), Path("X"), Path("x/T.001"), text}));
    ExpectInStep();
}

// Rename, sort and delete act on the item chosen, not on the first one with its text.
TEST_F(JoinListTest, TheChosenOfEqualItemsIsTheOneChanged) {
    ClickTab(1);
    Key(Qt::Key_N);
    Key(Qt::Key_N);
    EXPECT_EQ(JobNames(), (Paths{"New", "New"}));

    Select(Target(1));
    Key(Qt::Key_F2, Qt::NoModifier);
    QLineEdit* pEditor = Editor();
    ASSERT_NE(pEditor, nullptr);
    pEditor->selectAll();
    QTest::keyClicks(pEditor, "out.bin");
    QTest::keyClick(pEditor, Qt::Key_Return);
    QTRY_COMPARE(Editor(), nullptr);
    EXPECT_EQ(JobNames(), (Paths{"New", "out.bin"}));
    ExpectInStep();

    // The same file twice in one target, and once in the other.
    const std::string x = MakeFile("x", 10);
    const std::string y = MakeFile("y", 20);
    Select(Target(1));
    AddPieces({x, y, x});
    Select(Target(0));
    AddPieces({x});
    Select(Piece(1, 2));
    Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(JobPieces(1), (Paths{x, y}));
    EXPECT_EQ(JobPieces(0), (Paths{x}));
    ExpectInStep();

    // Joined as the tree shows it.
    {
        ScriptedPrompt prompt;
        Key(Qt::Key_P);
    }
    EXPECT_EQ(ReadFile(Path("out.bin")), Bytes({x, y}));
}

// While a name is edited, Enter and Esc end the edit and go nowhere else; no command acts
// meanwhile. An attempt on a piece opens nothing.
TEST_F(JoinListTest, EditKeysReachNoOtherWindowOrCommand) {
    ClickTab(1);
    OpenLogs({MakeLog("d", "movie.avi", {"movie.000"})});
    KeyCounter frameKeys(&Frame());

    Select(Piece(0, 0));
    EXPECT_FALSE(Enabled(ID_APPEND_RENAME));
    Key(Qt::Key_F2, Qt::NoModifier);
    Tree().EditLabel();
    EXPECT_EQ(Editor(), nullptr);

    for (const auto& [key, expected] :
         {std::pair{Qt::Key_Escape, "movie.avi"}, {Qt::Key_Return, "film.avi"}}) {
        Select(Target(0));
        Key(Qt::Key_F2, Qt::NoModifier);
        QLineEdit* pEditor = Editor();
        ASSERT_NE(pEditor, nullptr);
        pEditor->selectAll();
        QTest::keyClicks(pEditor, "film.avi");
        // The delete and new-target keys are the editor's while it is open.
        QTest::keyClick(pEditor, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(pEditor, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(pEditor, key);
        QTRY_COMPARE(Editor(), nullptr);
        EXPECT_EQ(JobNames(), (Paths{expected}));
        ExpectInStep();
    }
    EXPECT_EQ(frameKeys.count, 0);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(JobPieces(0).size(), 1u);
}

// A tool bar button or a menu item leaves the editor open: the join and the delete take the
// typed name first, so the name joined is the one shown and no other target gets it.
TEST_F(JoinListTest, ACommandByTheMouseTakesTheNameBeingEdited) {
    ClickTab(1);
    OpenLogs({MakeLog("d", "movie.avi", {"movie.000", "movie.001"})});
    Key(Qt::Key_N);
    const auto editFirst = [this](const char* name) {
        Tree().setCurrentItem(Target(0));
        Key(Qt::Key_F2, Qt::NoModifier);
        QLineEdit* pEditor = Editor();
        ASSERT_NE(pEditor, nullptr);
        pEditor->selectAll();
        QTest::keyClicks(pEditor, name);
    };

    editFirst("film.avi");
    {
        ScriptedPrompt prompt;
        ASSERT_TRUE(Frame().OnCommand(ID_APPEND));
    }
    EXPECT_EQ(ReadFile(Path("d/film.avi")), Bytes({Path("d/movie.000"), Path("d/movie.001")}));
    EXPECT_FALSE(Exists(Path("d/movie.avi")));
    EXPECT_EQ(JobNames(), (Paths{"film.avi", "New"}));
    ExpectInStep();

    editFirst("gone.avi");
    ASSERT_TRUE(Frame().OnCommand(ID_APPEND_DELETE));
    QTRY_COMPARE(Editor(), nullptr);
    EXPECT_EQ(JobNames(), (Paths{"New"}));
    ExpectInStep();
}

// "LogFileSave": a target deleted as a whole is written back first, a piece removed writes
// nothing; at the end every target is written back, one made by hand to a new log file.
TEST_F(JoinListTest, LogFileSaveWritesBackWholeTargetsOnly) {
    Doc().m_bLogFileSave = true;
    ClickTab(1);
    const std::string log = MakeLog("d", "movie.avi", {"movie.000", "movie.001", "movie.002"});
    const std::string kept = MakeLog("e", "kept.avi", {"kept.001", "kept.000"});
    const std::string logBytes = ReadFile(log);
    OpenLogs({log, kept});

    Select(Piece(0, 1));
    Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ReadFile(log), logBytes);
    Select(Target(0));
    Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ReadFile(log), LogBytes("movie.avi", {"movie.000", "movie.002"}));
    EXPECT_EQ(JobNames(), (Paths{"kept.avi"}));

    Select(Target(0));
    ASSERT_TRUE(Frame().OnCommand(ID_APPEND_SORT));
    Key(Qt::Key_N);
    Select(Target(1));
    AddPieces({MakeFile("made.000", 3)});
    End();
    EXPECT_EQ(ReadFile(kept), LogBytes("kept.avi", {"kept.000", "kept.001"}));
    EXPECT_EQ(ReadFile(Path("New.kpl")), LogBytes("New", {"made.000"}));
}

TEST_F(JoinListTest, JoinCommandsFollowThePageAndTheSelection) {
    ClickTab(1);
    OpenLogs({MakeLog("d", "movie.avi", {"movie.000"})});
    struct Row {
        const char* selection;
        QTreeWidgetItem* pItem;
        bool append, add, remove, sort, rename;
    };
    const Row rows[] = {
        {"nothing", nullptr, true, false, false, false, false},
        {"target", Target(0), true, true, true, true, true},
        {"piece", Piece(0, 0), true, true, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selection);
        if (row.pItem)
            Select(row.pItem);
        else
            Tree().clearSelection();
        EXPECT_EQ(Enabled(ID_APPEND), row.append);
        EXPECT_TRUE(Enabled(ID_APPEND_NEW));
        EXPECT_TRUE(Enabled(ID_APPEND_OPENLOG));
        EXPECT_EQ(Enabled(ID_APPEND_ADD), row.add);
        EXPECT_EQ(Enabled(ID_APPEND_DELETE), row.remove);
        EXPECT_EQ(Enabled(ID_APPEND_SORT), row.sort);
        EXPECT_EQ(Enabled(ID_APPEND_RENAME), row.rename);
    }
    ClickTab(0);
    for (res::CommandId id : {ID_APPEND, ID_APPEND_NEW, ID_APPEND_OPENLOG, ID_APPEND_ADD,
                              ID_APPEND_DELETE, ID_APPEND_SORT, ID_APPEND_RENAME}) {
        EXPECT_FALSE(Enabled(id)) << static_cast<unsigned>(id);
    }
    // Its accelerator does nothing on the Cut page.
    Key(Qt::Key_N);
    EXPECT_EQ(JobNames().size(), 1u);
}

// Each target in list order, each behind its own progress dialog; a cancelled run does not
// stop the others.
TEST_F(JoinListTest, JoinRunsEveryTargetAndACancelledOneStopsNoOther) {
    ClickTab(1);
    const Paths logs = {MakeLog("a", "one.bin", {"one.000", "one.001"}),
                        MakeLog("b", "two.bin", {"two.000", "two.001"}),
                        MakeLog("c", "three.bin", {"three.000"})};
    WriteFile(Path("a/one.bin"), "old");
    OpenLogs(logs);
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kOverwrite, IDYES, PressCancel}});
        Key(Qt::Key_P);
    }
    EXPECT_EQ(ReadFile(Path("a/one.bin")), "");
    EXPECT_EQ(ReadFile(Path("b/two.bin")), Bytes({Path("b/two.000"), Path("b/two.001")}));
    EXPECT_EQ(ReadFile(Path("c/three.bin")), ReadFile(Path("c/three.000")));
    ExpectInStep();
}

TEST_F(JoinListTest, CommandLineFilesFillBothListsAndChooseThePage) {
    const std::string log = MakeLog("d", "movie.avi", {"movie.000"});
    const std::string upper = MakeLog("e", "data.bin", {"data.000"});
    const std::string dataKpl = Path("e/DATA.KPL");
    ASSERT_EQ(::rename(upper.c_str(), dataKpl.c_str()), 0);
    const std::string text = MakeFile("B.TXT", 5);
    const std::string bad = Path("bad.kpl");
    WriteFile(bad,
              "\x05"
              "ab");
    End();

    Start({log});
    EXPECT_EQ(Frame().m_nActivePage, 1);
    EXPECT_EQ(TreeTargets(), (Paths{"movie.avi"}));
    End();

    Start({log, text});
    EXPECT_EQ(Frame().m_nActivePage, 0);
    EXPECT_EQ(JobNames(), (Paths{"movie.avi"}));
    EXPECT_EQ(JobPaths(), (Paths{text}));
    End();

    // A log that cannot be read is reported, by the window's own box as the program starts;
    // the files after it still come.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) return;
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox) return;
        shown = pBox->text();
        pBox->accept();
    });
    Start({text, bad, dataKpl});
    EXPECT_EQ(shown.toStdString(),
              bad + " の読み込み中に、予期しないファイルの終わりに達しました。");
    EXPECT_EQ(Frame().m_nActivePage, 1);
    EXPECT_EQ(JobNames(), (Paths{"data.bin"}));
    EXPECT_EQ(JobPaths(), (Paths{text}));
    ExpectInStep();
}

// A join whose log has a checksum file beside it is checked as kestrup-cli checks it: a
// match says nothing, a mismatch names the joined file and the checksum file and keeps the
// file. The tree marks the targets that are checked.
TEST_F(JoinListTest, JoinsAreCheckedAgainstTheChecksumFileBesideTheLog) {
    ClickTab(1);
    const std::string good = MakeLog("g", "good.bin", {"good.000", "good.001"});
    const std::string bad = MakeLog("b", "bad.bin", {"bad.000", "bad.001"});
    const std::string plain = MakeLog("p", "plain.bin", {"plain.000"});
    // The checksum files as sha256sum writes them; the second with the whole file's damaged.
    for (const char* folder : {"g", "b"}) {
        const std::string stem = folder == std::string("g") ? "good" : "bad";
        const std::string make = "cd '" + Path(folder) + "' && sha256sum " + stem + ".000 " + stem +
                                 ".001 > " + stem + ".sha256 && cat " + stem + ".000 " + stem +
                                 ".001 | sha256sum | sed 's/-$/" + stem + ".bin/' >> " + stem +
                                 ".sha256";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    std::string sums = ReadFile(Path("b/bad.sha256"));
    const std::size_t whole = sums.find("  bad.bin");
    ASSERT_NE(whole, std::string::npos);
    sums.replace(whole - 64, 64, std::string(64, '0'));
    WriteFile(Path("b/bad.sha256"), sums);
    OpenLogs({good, bad, plain});
    EXPECT_EQ(Target(0)->data(0, CFileTreeDelegate::kChecksumRole).toString().toStdString(),
              Path("g/good.sha256"));
    EXPECT_EQ(Target(1)->toolTip(0).toStdString(), "ﾁｪｯｸｻﾑﾌｧｲﾙ: " + Path("b/bad.sha256"));
    EXPECT_FALSE(Target(2)->data(0, CFileTreeDelegate::kChecksumRole).isValid());
    // The mark is drawn, not part of the name.
    EXPECT_EQ(Target(0)->text(0), "good.bin");

    {
        ScriptedPrompt prompt(
            {{IDP_CHECKSUM_MISMATCH,
              MB_OK | MB_ICONEXCLAMATION,
              IDOK,
              {},
              "結合したﾌｧｲﾙ: " + Path("b/bad.bin") + "\nﾁｪｯｸｻﾑﾌｧｲﾙ: " + Path("b/bad.sha256")}});
        Key(Qt::Key_P);
    }
    EXPECT_EQ(ReadFile(Path("g/good.bin")), Bytes({Path("g/good.000"), Path("g/good.001")}));
    EXPECT_EQ(ReadFile(Path("b/bad.bin")), Bytes({Path("b/bad.000"), Path("b/bad.001")}));
    EXPECT_EQ(ReadFile(Path("p/plain.bin")), ReadFile(Path("p/plain.000")));
}

// A numbered piece dropped where no item is, or chosen with Ctrl+O, brings its whole numbered
// set as a target; a set with a number missing or without its first piece is refused as
// kestrup-cli refuses it. Dropped on an item, a piece keeps the original rule.
TEST_F(JoinListTest, ANumberedPieceDroppedOnEmptySpaceBringsItsWholeSet) {
    ClickTab(1);
    ::mkdir(Path("s").c_str(), 0755);
    ::mkdir(Path("g").c_str(), 0755);
    ::mkdir(Path("n").c_str(), 0755);
    Paths set;
    for (const char* ext : {".000", ".001", ".002", ".003"}) {
        set.push_back(MakeFile(std::string("s/movie") + ext, 10));
    }
    for (const char* ext : {".000", ".001", ".003"}) MakeFile(std::string("g/clip") + ext, 10);
    MakeFile("n/x.004", 10);
    const QPoint empty(30, Tree().viewport()->height() - 5);

    // Two of one set: one target, named after the set.
    Drop({set[2], set[3]}, Tree().viewport(), empty);
    EXPECT_EQ(TreeTargets(), (Paths{"movie"}));
    EXPECT_EQ(JobPieces(0), set);
    {
        ScriptedPrompt prompt({
            {IDP_PIECE_MISSING,
             MB_OK,
             IDOK,
             {},
             Path("g/clip.002") + " がありません (" + Path("g/clip.003") + " まではあります)。"},
            {IDP_NO_FIRST_PIECE, MB_OK, IDOK, {}, Path("n/x")},
        });
        Drop({Path("g/clip.003"), Path("n/x.004")}, Tree().viewport(), empty);
    }
    EXPECT_EQ(TreeTargets(), (Paths{"movie"}));

    // On an item: a piece there, as always.
    Select(Target(0));
    Drop({Path("g/clip.001")}, Tree().viewport(), Center(Target(0)));
    EXPECT_EQ(TreeTargets(), (Paths{"movie"}));
    EXPECT_EQ(JobPieces(0).back(), Path("g/clip.001"));

    // Through the log file chooser.
    OpenLogs({Path("g/clip.000")});
    ExpectInStep();
    {
        ScriptedPrompt prompt({{IDP_ALREADY_ADDED, MB_OK, IDOK}});
        OpenLogs({set[1]});
    }
    ::rename(Path("g/clip.003").c_str(), Path("g/clip.002").c_str());
    OpenLogs({Path("g/clip.001")});
    EXPECT_EQ(TreeTargets(), (Paths{"movie", "clip"}));
    EXPECT_EQ(JobPieces(1), (Paths{Path("g/clip.000"), Path("g/clip.001"), Path("g/clip.002")}));
    ExpectInStep();
}

// Relative paths with "." and ".." reach both lists absolute and clean.
TEST_F(JoinListTest, CommandLinePathsReachTheListsAbsoluteAndClean) {
    MakeLog("m", "movie.avi", {"movie.000", "movie.001"});
    MakeFile("m/source.bin", 10);
    ::mkdir(Path("c").c_str(), 0755);
    End();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Path("c"))));
    Start({"../m/movie.kpl", "./../m/./source.bin"});
    EXPECT_EQ(JobPieces(0), (Paths{Path("m/movie.000"), Path("m/movie.001")}));
    EXPECT_EQ(TreePieces(0), JobPieces(0));
    EXPECT_EQ(JobPaths(), (Paths{Path("m/source.bin")}));
    EXPECT_EQ(RowTexts(), (Paths{Path("m/source.bin")}));
}

}  // namespace

namespace {

// Pieces are dragged with the mouse as a person would: pressed, moved past the drag distance,
// moved to the drop point and released there.
class JoinDragTest : public JoinListTest {
protected:
    void SetUp() override {
        JoinListTest::SetUp();
        ClickTab(1);
        m_log = MakeLog("d", "movie.avi", {"movie.000", "movie.001", "movie.002"});
        OpenLogs({m_log});
    }

    void Press(QTreeWidgetItem* pItem) const {
        QWidget* pViewport = Tree().viewport();
        const QPoint from = Center(pItem);
        QTest::mousePress(pViewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(pViewport, from + QPoint(QApplication::startDragDistance() + 2, 0));
    }
    void MoveTo(const QPoint& to) const { QTest::mouseMove(Tree().viewport(), to); }
    void Release(const QPoint& at) const {
        QTest::mouseRelease(Tree().viewport(), Qt::LeftButton, {}, at);
    }
    void Drag(QTreeWidgetItem* pFrom, const QPoint& to) const {
        Press(pFrom);
        MoveTo(to);
        Release(to);
    }
    QPoint EmptySpace() const {
        const QPoint at(20, Tree().viewport()->height() - 5);
        EXPECT_EQ(Tree().itemAt(at), nullptr);
        return at;
    }
    std::string P(const char* ext) const { return Path(std::string("d/movie") + ext); }

    std::string m_log;
};

TEST_F(JoinDragTest, APieceDroppedOnAnItemMovesAfterItOrToItsTargetsEnd) {
    struct Case {
        const char* name;
        int from;
        int onto;  // a piece, or -1 for the target
        std::vector<const char*> order;
    };
    const Case cases[] = {
        {"first onto last", 0, 2, {".001", ".002", ".000"}},
        {"last onto first", 2, 0, {".000", ".002", ".001"}},
        {"onto its own target", 0, -1, {".001", ".002", ".000"}},
        {"onto itself", 1, 1, {".000", ".001", ".002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(Target(0));
        Key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        OpenLogs({m_log});
        QTreeWidgetItem* pOnto = c.onto < 0 ? Target(0) : Piece(0, c.onto);
        const std::string onto = pOnto->text(0).toStdString();
        Drag(Piece(0, c.from), Center(pOnto));
        Paths expected;
        for (const char* ext : c.order) expected.push_back(P(ext));
        EXPECT_EQ(TreePieces(0), expected);
        ExpectInStep();
        EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
        // The selection is on the drop item.
        EXPECT_EQ(Tree().GetSelectedText(), onto);
    }
}

// A piece selected before the drag leaves the selection on the drop item all the same, not on
// the row the pointer was released over once the tree has redrawn, nor on nothing.
TEST_F(JoinDragTest, ASelectedPieceDraggedLeavesTheSelectionOnTheDropItem) {
    OpenLogs({MakeLog("e", "other.bin", {"other.000", "other.001"})});
    struct Case {
        const char* name;
        int fromTarget, fromPiece;
        int ontoTarget, ontoPiece;  // -1: the target
    };
    const Case cases[] = {
        {"down onto a piece", 0, 0, 0, 2},
        {"up onto a piece", 0, 2, 0, 0},
        {"onto another target", 1, 0, 0, -1},
        {"onto a piece of another target", 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidgetItem* pFrom = Piece(c.fromTarget, c.fromPiece);
        Select(pFrom);
        ASSERT_TRUE(pFrom->isSelected());
        QTreeWidgetItem* pOnto =
            c.ontoPiece < 0 ? Target(c.ontoTarget) : Piece(c.ontoTarget, c.ontoPiece);
        const std::string onto = pOnto->text(0).toStdString();
        const QPoint at = Center(pOnto);
        Drag(pFrom, at);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        ExpectInStep();
        const QList<QTreeWidgetItem*> selected = Tree().selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front()->text(0).toStdString(), onto);
        EXPECT_EQ(Tree().currentItem(), selected.front());
        EXPECT_TRUE(Enabled(ID_APPEND_ADD));
        EXPECT_TRUE(Enabled(ID_APPEND_DELETE));
    }
}

TEST_F(JoinDragTest, TheOnlyPieceOfATargetGoesWithItsTarget) {
    OpenLogs({MakeLog("e", "single.bin", {"single.000"})});
    // Onto its own target: nothing changes.
    Drag(Piece(1, 0), Center(Target(1)));
    EXPECT_EQ(TreeTargets(), (Paths{"movie.avi", "single.bin"}));
    ExpectInStep();

    Drag(Piece(1, 0), Center(Target(0)));
    EXPECT_EQ(TreeTargets(), (Paths{"movie.avi"}));
    EXPECT_EQ(TreePieces(0), (Paths{P(".000"), P(".001"), P(".002"), Path("e/single.000")}));
    ExpectInStep();
}

// Out of the tree a piece is removed, as by the delete command, and with "LogFileSave" nothing
// is written for it; on the tree's empty space nothing changes and the highlight goes.
TEST_F(JoinDragTest, ReleasedOutsideRemovesOnEmptySpaceChangesNothing) {
    Doc().m_bLogFileSave = true;
    const std::string logBytes = ReadFile(m_log);

    Press(Piece(0, 0));
    MoveTo(Center(Piece(0, 2)));
    EXPECT_TRUE(Tree().IsDragging());
    EXPECT_EQ(Tree().GetDropHilightItem(), Piece(0, 2));
    MoveTo(EmptySpace());
    // Over no item the highlight stays where it was.
    EXPECT_EQ(Tree().GetDropHilightItem(), Piece(0, 2));
    Release(EmptySpace());
    EXPECT_FALSE(Tree().IsDragging());
    EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
    EXPECT_EQ(TreePieces(0), (Paths{P(".000"), P(".001"), P(".002")}));

    // Above the tree, over the page's tabs.
    const QPoint outside(Center(Piece(0, 1)).x(), -20);
    Press(Piece(0, 1));
    MoveTo(outside);
    Release(outside);
    EXPECT_EQ(TreePieces(0), (Paths{P(".000"), P(".002")}));
    ExpectInStep();
    EXPECT_EQ(ReadFile(m_log), logBytes);
}

TEST_F(JoinDragTest, ATargetDoesNotDrag) {
    OpenLogs({MakeLog("e", "other.bin", {"other.000"})});
    Press(Target(1));
    EXPECT_FALSE(Tree().IsDragging());
    MoveTo(Center(Piece(0, 1)));
    EXPECT_FALSE(Tree().IsDragging());
    EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
    Release(Center(Piece(0, 1)));
    EXPECT_EQ(TreeTargets(), (Paths{"movie.avi", "other.bin"}));
    EXPECT_EQ(TreePieces(0).size(), 3u);
    ExpectInStep();
}

// Resting on the first visible item near the top edge scrolls one item per tick of the timer.
TEST_F(JoinDragTest, RestingNearTheTopScrollsOneItemPerTick) {
    Select(Target(0));
    Paths many;
    for (int i = 0; i < 40; ++i) many.push_back(Path("many." + std::to_string(100 + i)));
    AddPieces(many);
    Tree().scrollToBottom();
    QScrollBar* pBar = Tree().verticalScrollBar();
    const int bottom = pBar->value();
    ASSERT_GT(bottom, 10);
    auto* pTimer = Tree().findChild<QTimer*>("scrollTimer");
    ASSERT_NE(pTimer, nullptr);
    QSignalSpy ticks(pTimer, &QTimer::timeout);

    QTreeWidgetItem* pLast = Piece(0, Target(0)->childCount() - 1);
    Press(pLast);
    const QPoint nearTop(30, CFileTreeCtrl::kScrollZone / 2);
    MoveTo(nearTop);
    ASSERT_NE(Tree().itemAt(nearTop), nullptr);
    QTRY_VERIFY(bottom - pBar->value() >= 5);
    EXPECT_EQ(bottom - pBar->value(), ticks.count());
    Release(nearTop);
    EXPECT_FALSE(pTimer->isActive());
    ExpectInStep();
}

// As a person would: the program started on a log file, a piece dragged to the end, Ctrl+P,
// Yes to overwriting the old file, and the joined bytes in the order the tree shows.
TEST_F(JoinListTest, EndToEndJoinAfterDraggingAPiece) {
    const std::string log = MakeLog("d", "movie.avi", {"movie.000", "movie.001", "movie.002"});
    WriteFile(Path("d/movie.avi"), "an older movie.avi, longer than the joined one will be");
    End();
    Start({log});
    ASSERT_EQ(TreeTargets(), (Paths{"movie.avi"}));

    QWidget* pViewport = Tree().viewport();
    const QPoint from = Center(Piece(0, 0));
    const QPoint to = Center(Piece(0, 2));
    QTest::mousePress(pViewport, Qt::LeftButton, {}, from);
    for (int y = from.y(); y <= to.y(); y += 3) QTest::mouseMove(pViewport, QPoint(from.x(), y));
    QTest::mouseRelease(pViewport, Qt::LeftButton, {}, to);
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kOverwrite, IDYES}});
        Key(Qt::Key_P);
    }
    EXPECT_EQ(ReadFile(Path("d/movie.avi")),
              Bytes({Path("d/movie.001"), Path("d/movie.002"), Path("d/movie.000")}));
}

// A piece deleted from a set with recovery data beside its log: the join asks, rebuilds the
// piece on 復元 and joins the bytes the pieces had.
TEST_F(JoinListTest, AJoinRebuildsAMissingPieceFromTheRecoveryDataOnTheQuestion) {
    const Paths names = {"movie.000", "movie.001", "movie.002"};
    const std::string log = MakeLog("d", "movie.avi", names);
    std::vector<CRecoveryCreator::Planned> plans(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(CRecoveryCreator::Plan(Path("d/" + names[i]), names[i], plans[i]));
    }
    CRecoveryCreator creator(plans, 28, 2, 2);
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(creator.AddFile(i, Path("d/" + names[i])));
    }
    std::vector<std::string> written;
    ASSERT_TRUE(creator.Write(Path("d/movie"), 1, true, written));
    const std::string joined =
        Bytes({Path("d/movie.000"), Path("d/movie.001"), Path("d/movie.002")});
    ::unlink(Path("d/movie.001").c_str());
    End();
    Start({log});
    {
        ScriptedPrompt prompt(
            {{IDP_OFFER_REPAIR, MB_REPAIRJOIN | MB_ICONQUESTION, IDYES, {}, "movie.001"}});
        Key(Qt::Key_P);
    }
    EXPECT_EQ(ReadFile(Path("d/movie.avi")), joined);

    // そのまま結合: the join meets the missing piece and asks about it, as without the data.
    ::unlink(Path("d/movie.002").c_str());
    {
        ScriptedPrompt prompt(
            {{IDP_OFFER_REPAIR, MB_REPAIRJOIN | MB_ICONQUESTION, IDNO, {}, "movie.002"},
             {IDP_OVERWRITE, kOverwrite, IDYES},
             {IDP_CANNOT_OPEN, MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDCANCEL}});
        Key(Qt::Key_P);
    }
    EXPECT_FALSE(Exists(Path("d/movie.002")));
}

// A box right after a file dialog belongs to the window and opens in its middle: the dialog
// has gone, and with it the window that was active.
TEST_F(JoinListTest, ABoxAfterTheFileDialogIsOwnedByTheWindowAndCentredOnIt) {
    ClickTab(1);
    const std::string log = MakeLog("d", "movie.avi", {"movie.000"});
    const CKestrupDoc::ChooseFiles fnSystemDialog = Doc().m_fnChooseLogFiles;
    OpenLogs({log});
    Doc().m_fnChooseLogFiles = fnSystemDialog;
    QWidget* pOwner = nullptr;
    QPoint offset;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        pDialog->setDirectory(QString::fromStdString(Path("d")));
        pDialog->selectFile("movie.kpl");
        static_cast<QDialog*>(pDialog)->accept();
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(pBox));
            pOwner = pBox->parentWidget();
            text = pBox->text();
            offset = pBox->frameGeometry().center() - Frame().frameGeometry().center();
            pBox->accept();
        });
    });
    EXPECT_TRUE(Frame().OnCommand(ID_APPEND_OPENLOG));
    EXPECT_EQ(text, "指定されたﾌｧｲﾙはすでに追加されています。");
    EXPECT_EQ(pOwner, &Frame());
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

// The log file and piece choosers: their titles and their one filter each.
TEST_F(JoinListTest, OpenAndAddAskWithTheFileDialog) {
    ClickTab(1);
    const std::string log = MakeLog("d", "movie.avi", {"movie.000"});
    struct Case {
        res::CommandId id;
        const char* title;
        const char* filter;
    };
    for (const Case& c :
         {Case{ID_APPEND_OPENLOG, "ﾛｸﾞﾌｧｲﾙを開く", "Kestrup ﾛｸﾞﾌｧｲﾙ・分割したﾌｧｲﾙ(*.kpl;*.000)"},
          Case{ID_APPEND_ADD, "ﾌｧｲﾙの追加", "全てのﾌｧｲﾙ(*.*)"}}) {
        if (c.id == ID_APPEND_ADD) Select(Target(0));
        QString title;
        QString shownFilter;
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDialog, nullptr);
            title = pDialog->windowTitle();
            shownFilter = pDialog->findChild<QComboBox*>("fileTypeCombo")->currentText();
            pDialog->setDirectory(QString::fromStdString(Path("d")));
            pDialog->selectFile(c.id == ID_APPEND_OPENLOG ? "movie.kpl" : "movie.000");
            static_cast<QDialog*>(pDialog)->accept();
        });
        EXPECT_TRUE(Frame().OnCommand(c.id));
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(shownFilter, c.filter);
    }
    EXPECT_EQ(TreePieces(0), (Paths{Path("d/movie.000"), Path("d/movie.000")}));
    ExpectInStep();
}

}  // namespace
