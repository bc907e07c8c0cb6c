#define QTEST_QPA_MOUSE_HANDLING
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "controls/file_list_ctrl.h"
#include "controls/file_name_first_delegate.h"

namespace {

// A path far longer than the first column shows its file name first, the folder after it;
// the row's text (what the list goes by) and its tool tip stay the whole path.
TEST(LongPath, TheFileNameComesFirstAndTheToolTipHasTheWholePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("a rather long folder name/and another one below it");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/holiday movie.avi";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    file.close();

    QWidget window;
    auto& list = *new CFileListCtrl(&window);
    list.Initialize();
    ASSERT_TRUE(list.AddFile(path.toStdString()));
    const QModelIndex index = list.model()->index(0, 0);
    auto* pDelegate = dynamic_cast<CFileNameFirstDelegate*>(list.itemDelegateForIndex(index));
    ASSERT_NE(pDelegate, nullptr);
    EXPECT_EQ(pDelegate->displayText(index.data(), QLocale()),
              "holiday movie.avi (" + folder + ")");
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), path);
    EXPECT_EQ(index.data().toString(), path);
    // The size column is drawn as it is.
    EXPECT_EQ(list.itemDelegateForIndex(list.model()->index(0, 1)), list.itemDelegate());
}

TEST(LongPath, FoldersAndNamesAreSplitAtTheLastSlash) {
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/me/movie.avi", "movie.avi (/home/me)"},
        {"/movie.avi", "movie.avi (/)"},
        {"movie.avi", "movie.avi"},
        {"/home/me/ (1).avi", " (1).avi (/home/me)"},
    };
    for (const auto& c : cases) EXPECT_EQ(CFileNameFirstDelegate::Shown(c.path), c.shown);
}

}  // namespace
