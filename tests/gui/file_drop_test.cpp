// Files dropped on the window as file managers send them: text/uri-list, percent-encoded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "controls/file_list_ctrl.h"
#include "document/kestrup_doc.h"
#include "engine/jobs/append_file.h"
#include "res/resource.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/file_util.h"
#include "tests/support/scripted_prompt.h"

namespace {

using test_support::ScriptedPrompt;
using Paths = std::vector<std::string>;

class FileDropTest : public AppTest {
protected:
    // Drops a text/uri-list of these bytes on the Cut list, as a file manager's drag does.
    void DropUriList(const QByteArray& list) const {
        QMimeData mime;
        mime.setData("text/uri-list", list);
        QWidget* pViewport = List().viewport();
        const QPoint at(30, 30);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(pViewport, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(pViewport, &drop);
        ASSERT_TRUE(drop.isAccepted());
        // Taken as a copy: a move would let the file manager delete the sources.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }

    // The test folder as a file:// URI's path, percent-encoded.
    QByteArray Folder() const { return QByteArray::fromStdString(Path("")).toPercentEncoding("/"); }
};

TEST_F(FileDropTest, PercentEncodedNamesOfThisMachineAreAddedByteForByte) {
    const Paths files = {MakeFile("a b%c #1.avi", 5), MakeFile("日本.avi", 5),
                         MakeFile("\xff\xfe.bin", 5), MakeFile("plain.txt", 5)};
    // As pcmanfm-qt and Dolphin send them: CRLF lines, a comment, every byte that is not plain
    // encoded (Dolphin encodes the UTF-8 too), a host named or not; then URIs that are no file
    // of this machine, left out.
    const QByteArray f = "file://" + Folder();
    DropUriList("# dropped\r\n" + f + "a%20b%25c%20%231.avi\r\n" + "file://localhost" + Folder() +
                "%E6%97%A5%E6%9C%AC.avi\r\n" + f + "%FF%FE.bin\r\n" + f +
                "plain.txt\r\nhttp://example.org/x.avi\r\nfile://elsewhere.example" + Folder() +
                "plain.txt\r\n");
    EXPECT_EQ(JobPaths(), files);
}

TEST_F(FileDropTest, AFolderIsRefusedByNameAndTheFilesBesideItStillCome) {
    const std::string kept = MakeFile("kept.bin", 5);
    ASSERT_EQ(::mkdir(Path("my folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(Path("my folder").c_str(), Path("link").c_str()), 0);
    {
        ScriptedPrompt prompt({{IDP_FOLDER_NOT_CUT, MB_OK, IDOK, {}, Path("my folder")},
                               {IDP_FOLDER_NOT_CUT, MB_OK, IDOK, {}, Path("link")}});
        Drop({Path("my folder"), kept, Path("link")});
    }
    EXPECT_EQ(JobPaths(), Paths{kept});
    EXPECT_EQ(RowTexts(), Paths{kept});
}

TEST_F(FileDropTest, ALogDroppedOnTheCutPageOpensOnTheJoinPage) {
    const std::string movie = MakeFile("movie.avi", 250);
    test_support::WriteFile(Path("backup.kpl"), test_support::ReadFile(KESTRUP_TEMPLATE));
    ASSERT_EQ(Frame().m_nActivePage, 0);
    Drop({movie, Path("backup.kpl")});
    EXPECT_EQ(JobPaths(), Paths{movie});
    ASSERT_EQ(Doc().m_AppendList.size(), 1u);
    EXPECT_EQ(Doc().m_AppendList.front()->GetName(), "backup");
    EXPECT_EQ(Frame().m_nActivePage, 1);
}

}  // namespace
