#define QTEST_QPA_MOUSE_HANDLING
#include "controls/file_tree_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QHelpEvent>
#include <QIcon>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "engine/jobs/append_file.h"
#include "res/icon_table.h"
#include "res/resource.h"

namespace {

using Texts = std::vector<std::string>;

QImage Picture(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

QImage DefaultPicture() {
    return Picture(QIcon(QString::fromUtf8(res::IconImage(IDI_FILE).data())));
}

class FileTreeCtrlTest : public ::testing::Test {
protected:
    // An icon theme that knows the common file types, as a desktop has.
    static void SetUpTestSuite() {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << "/usr/share/icons");
        QIcon::setThemeName("Adwaita");
    }

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_pMain = std::make_unique<QWidget>();
        auto* pLayout = new QVBoxLayout(m_pMain.get());
        m_pTree = new CFileTreeCtrl(m_pMain.get());
        pLayout->addWidget(m_pTree);
        m_pTree->Initialize();
        m_pMain->resize(400, 300);
    }

    void ShowActive() {
        m_pMain->show();
        m_pMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pMain.get()));
    }

    // A target as the document hands it over.
    void Add(const std::string& name, const Texts& pieces) {
        CAppendFile job;
        job.SetName(name);
        job.SetPieces(pieces);
        EXPECT_TRUE(m_pTree->AddTarget(job));
    }

    QTreeWidgetItem* Target(int n) const { return m_pTree->topLevelItem(n); }
    QTreeWidgetItem* Piece(int n, int p) const { return Target(n)->child(p); }

    Texts Targets() const {
        Texts texts;
        for (int n = 0; n < m_pTree->topLevelItemCount(); ++n)
            texts.push_back(Target(n)->text(0).toStdString());
        return texts;
    }
    Texts Pieces(int n) const {
        Texts texts;
        for (int p = 0; p < Target(n)->childCount(); ++p)
            texts.push_back(Piece(n, p)->text(0).toStdString());
        return texts;
    }
    QPoint Center(QTreeWidgetItem* pItem) const { return m_pTree->visualItemRect(pItem).center(); }
    // The open label editor; nullptr when no edit is open.
    QLineEdit* Editor() const {
        for (QLineEdit* pEditor : m_pTree->viewport()->findChildren<QLineEdit*>()) {
            if (pEditor->isVisible()) return pEditor;
        }
        return nullptr;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_pMain;
    CFileTreeCtrl* m_pTree = nullptr;
};

TEST_F(FileTreeCtrlTest, TargetsShowTheirPiecesInOrderExpanded) {
    Add("movie.avi", {"/d/movie.000", "/d/movie.001", "/d/movie.002"});
    Add("New", {});
    EXPECT_EQ(Targets(), (Texts{"movie.avi", "New"}));
    EXPECT_EQ(Pieces(0), (Texts{"/d/movie.000", "/d/movie.001", "/d/movie.002"}));
    EXPECT_TRUE(Target(0)->isExpanded());
    EXPECT_EQ(Picture(Piece(0, 2)->icon(0)), DefaultPicture());
    // Only a target's name can be edited.
    EXPECT_TRUE(Target(0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(Piece(0, 0)->flags() & Qt::ItemIsEditable);
}

// A row wider than the view scrolls sideways instead of losing the middle of its path, and the
// pointer resting on a piece shows its whole path.
TEST_F(FileTreeCtrlTest, LongPathsScrollSidewaysAndShowInFullAsToolTips) {
    // Short rows reach the view's right edge, for clicks and drops.
    Add("short.bin", {"/d/short.001"});
    ShowActive();
    QScrollBar* pBar = m_pTree->horizontalScrollBar();
    const int right = m_pTree->viewport()->width() - 3;
    EXPECT_EQ(m_pTree->itemAt(right, Center(Piece(0, 0)).y()), Piece(0, 0));
    EXPECT_EQ(pBar->maximum(), 0);

    const std::string folder = "/home/u/" + std::string(120, 'f') + "/a_very_long_folder_name";
    const std::string piece = folder + "/movie.000";
    Add("movie.avi", {piece});
    ASSERT_TRUE(QTest::qWaitFor([&] { return pBar->maximum() > 0 && pBar->isVisible(); }));
    // The whole text has room in its row, and the end of it can be scrolled to.
    const QRect row = m_pTree->visualItemRect(Piece(1, 0));
    EXPECT_GE(row.width(), m_pTree->fontMetrics().horizontalAdvance(Piece(1, 0)->text(0)));
    pBar->setValue(pBar->maximum());
    EXPECT_LE(m_pTree->visualItemRect(Piece(1, 0)).right(), m_pTree->viewport()->width());

    pBar->setValue(0);
    const QPoint at = Center(Piece(1, 0));
    QHelpEvent help(QEvent::ToolTip, at, m_pTree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_pTree->viewport(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), piece);
    QToolTip::hideText();
}

// The type comes from the name alone: nothing is made on disk to ask for it, neither in the
// current folder nor beside an existing file.
TEST_F(FileTreeCtrlTest, TargetIconIsItsTypesWithoutAFileMade) {
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    Add("archive.zip", {});
    Add("New", {});
    Add("backup.KPL", {});
    QDir::setCurrent(oldCurrent);

    const QMimeType zip = QMimeDatabase().mimeTypeForName("application/zip");
    const QImage zipPicture =
        Picture(QIcon::fromTheme(zip.iconName(), QIcon::fromTheme(zip.genericIconName())));
    ASSERT_FALSE(zipPicture.isNull());
    ASSERT_NE(zipPicture, DefaultPicture());
    EXPECT_EQ(Picture(Target(0)->icon(0)), zipPicture);
    EXPECT_EQ(Picture(Target(1)->icon(0)), DefaultPicture());
    EXPECT_EQ(Picture(Target(2)->icon(0)), DefaultPicture());
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_FALSE(QFileInfo::exists(oldCurrent + "/archive.zip"));
}

TEST_F(FileTreeCtrlTest, PiecesGoInAtTheSelectionWhichStays) {
    Add("t", {"P", "Q"});
    m_pTree->InsertPiece("nowhere");
    EXPECT_EQ(Pieces(0), (Texts{"P", "Q"}));

    m_pTree->setCurrentItem(Piece(0, 0));
    m_pTree->InsertPiece("X");
    m_pTree->InsertPiece("Y");
    EXPECT_EQ(Pieces(0), (Texts{"P", "Y", "X", "Q"}));
    EXPECT_EQ(m_pTree->GetSelectedText(), "P");

    m_pTree->setCurrentItem(Target(0));
    Target(0)->setExpanded(false);
    m_pTree->InsertPiece("Z1");
    m_pTree->InsertPiece("Z2");
    EXPECT_EQ(Pieces(0), (Texts{"P", "Y", "X", "Q", "Z1", "Z2"}));
    EXPECT_TRUE(Target(0)->isExpanded());
}

TEST_F(FileTreeCtrlTest, SelectionIsToldByItsPosition) {
    Add("New", {"a"});
    Add("New", {"a", "a"});
    EXPECT_FALSE(m_pTree->GetSelectedPosition());
    EXPECT_EQ(m_pTree->GetSelectedText(), "");
    m_pTree->setCurrentItem(Piece(1, 1));
    ASSERT_TRUE(m_pTree->GetSelectedPosition());
    EXPECT_EQ(m_pTree->GetSelectedPosition()->nTarget, 1);
    EXPECT_EQ(m_pTree->GetSelectedPosition()->nPiece, 1);
    EXPECT_FALSE(m_pTree->IsTargetSelected());
    m_pTree->setCurrentItem(Target(1));
    EXPECT_EQ(m_pTree->GetSelectedPosition()->nTarget, 1);
    EXPECT_EQ(m_pTree->GetSelectedPosition()->nPiece, -1);
    EXPECT_TRUE(m_pTree->IsTargetSelected());
}

TEST_F(FileTreeCtrlTest, DeletingTheOnlyPieceTakesItsTarget) {
    Add("one", {"only"});
    Add("two", {"a", "b"});
    m_pTree->setCurrentItem(Piece(1, 0));
    m_pTree->DeleteSelectedItem();
    EXPECT_EQ(Pieces(1), (Texts{"b"}));
    // Another item is selected, so the commands stay at hand.
    EXPECT_FALSE(m_pTree->GetSelectedText().empty());

    m_pTree->setCurrentItem(Piece(0, 0));
    m_pTree->DeleteSelectedItem();
    EXPECT_EQ(Targets(), (Texts{"two"}));
    m_pTree->setCurrentItem(Target(0));
    m_pTree->DeleteSelectedItem();
    EXPECT_EQ(m_pTree->topLevelItemCount(), 0);
}

// Sorted by the join job's comparison, stable, so the tree shows the order that is joined,
// also for names equal but for case and for punctuation a case-blind sort might place apart.
TEST_F(FileTreeCtrlTest, SortGivesTheJobsOrder) {
    const Texts pieces = {"a.002", "A.001", "a.000", "b_1", "B[1", "b_1", "B_1", "bZ", "b^"};
    Add("t", pieces);
    m_pTree->setCurrentItem(Target(0));
    m_pTree->SortSelectedItem();

    CAppendFile job;
    job.SetPieces(pieces);
    job.Sort();
    const Texts sorted = Pieces(0);
    EXPECT_EQ(sorted, Texts(job.GetPieceList().begin(), job.GetPieceList().end()));
    EXPECT_EQ(Texts(sorted.begin(), sorted.begin() + 3), (Texts{"a.000", "A.001", "a.002"}));
    // A selected piece has no children: nothing changes.
    m_pTree->setCurrentItem(Piece(0, 0));
    m_pTree->SortSelectedItem();
    EXPECT_EQ(Pieces(0), Texts(job.GetPieceList().begin(), job.GetPieceList().end()));
}

// A right-click on an item selects it first; on empty space the selection stays.
TEST_F(FileTreeCtrlTest, ContextMenuOnItemOrOnEmptySpace) {
    Add("t", {"p1", "p2"});
    std::vector<unsigned> asked;
    m_pTree->SetPopupMenuHandler(
        [&](unsigned nMenuId, const QPoint&) { asked.push_back(nMenuId); });
    ShowActive();
    const QPoint below(10, m_pTree->viewport()->height() - 5);
    ASSERT_EQ(m_pTree->itemAt(below), nullptr);

    QTest::mouseClick(m_pTree->viewport(), Qt::RightButton, {}, Center(Piece(0, 1)));
    EXPECT_EQ(m_pTree->GetSelectedText(), "p2");
    QTest::mouseClick(m_pTree->viewport(), Qt::RightButton, {}, below);
    EXPECT_EQ(m_pTree->GetSelectedText(), "p2");
    // The menu key asks where the pointer rests.
    QCursor::setPos(m_pTree->viewport()->mapToGlobal(Center(Piece(0, 0))));
    m_pTree->setFocus();
    QTest::keyClick(m_pMain->windowHandle(), Qt::Key_Menu);
    EXPECT_EQ(m_pTree->GetSelectedText(), "p1");
    EXPECT_EQ(asked, (std::vector<unsigned>{IDR_POPUP_APPENDITEM, IDR_POPUP_APPENDNOITEM,
                                            IDR_POPUP_APPENDITEM}));
}

// Only the left button's release ends a drag; the right button shows no menu meanwhile.
TEST_F(FileTreeCtrlTest, ADragShowsNoContextMenuAndEndsOnRelease) {
    Add("t", {"p1", "p2"});
    int menus = 0;
    m_pTree->SetPopupMenuHandler([&](unsigned, const QPoint&) { ++menus; });
    ShowActive();
    QWidget* pViewport = m_pTree->viewport();
    const QPoint from = Center(Piece(0, 0));
    QTest::mousePress(pViewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(pViewport, Center(Piece(0, 1)));
    ASSERT_TRUE(m_pTree->IsDragging());
    QTest::mouseClick(pViewport, Qt::RightButton, Qt::NoModifier, Center(Piece(0, 1)));
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(m_pTree->IsDragging());
    QTest::mouseRelease(pViewport, Qt::LeftButton, {}, Center(Piece(0, 1)));
    EXPECT_FALSE(m_pTree->IsDragging());
}

// After the tree has acted on a key, the main window has the keyboard for its accelerators.
TEST_F(FileTreeCtrlTest, TheKeyboardWalksTheTreeWhichKeepsTheFocus) {
    Add("t", {"p1", "p2", "p3"});
    ShowActive();
    m_pTree->setCurrentItem(Piece(0, 0));
    m_pTree->setFocus();
    for (const char* expected : {"p2", "p3"}) {
        QTest::keyClick(m_pMain->windowHandle(), Qt::Key_Down);
        EXPECT_EQ(m_pTree->GetSelectedText(), expected);
        EXPECT_TRUE(m_pTree->hasFocus());
    }
}

// A click on a selected label edits a target's name only. Enter keeps the typed text, Esc
// the old one.
TEST_F(FileTreeCtrlTest, LabelClickEditsATargetOnly) {
    Add("old", {"piece"});
    ShowActive();
    QWidget* pViewport = m_pTree->viewport();
    QTest::mouseClick(pViewport, Qt::LeftButton, {}, Center(Piece(0, 0)));
    QTest::mouseClick(pViewport, Qt::LeftButton, {}, Center(Piece(0, 0)));
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(Editor(), nullptr);

    for (const auto& [key, expected] :
         {std::pair{Qt::Key_Escape, "old"}, {Qt::Key_Return, "typed"}}) {
        QTest::mouseClick(pViewport, Qt::LeftButton, {}, Center(Target(0)));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(pViewport, Qt::LeftButton, {}, Center(Target(0)));
        QTRY_VERIFY(Editor() != nullptr);
        QLineEdit* pEditor = Editor();
        pEditor->selectAll();
        QTest::keyClicks(pEditor, "typed");
        QTest::keyClick(pEditor, key);
        QTRY_COMPARE(Editor(), nullptr);
        EXPECT_EQ(Target(0)->text(0).toStdString(), expected);
    }
}

}  // namespace
