/*
 * Checks that an application made by framework::CreateApplicationInLocale for ja_JP.UTF-8 formats
 * sizes and dates in Japanese while the environment and the C library stay on the C locale. main
 * sets that environment first, makes the application next and runs the tests last, since they all
 * read this one process-wide state.
 */
#include "framework/qt_locale.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

// This binary's Qt is made as the program makes its own, for a user whose locale is C.
namespace {

const QLocale kJapanese(QLocale::Japanese, QLocale::Japan);

TEST(QtLocaleTest, QtsOwnPartsSpeakTheLocaleGivenAndTheUsersLocaleIsKeptElsewhere) {
    EXPECT_EQ(QLocale::system().formattedDataSize(62), kJapanese.formattedDataSize(62));
    // Keeps the check above from passing for nothing: if both locales wrote 62 bytes alike,
    // equality would not show which one is in use.
    EXPECT_NE(QLocale::c().formattedDataSize(62), kJapanese.formattedDataSize(62));
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    // The programs started, and the C library's messages, keep the user's choice.
    ASSERT_NE(std::getenv("LC_ALL"), nullptr);
    EXPECT_STREQ(std::getenv("LC_ALL"), "C");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST(QtLocaleTest, AFileChoosersSizesAndDatesAreJapanese) {
    QTemporaryDir dir;
    QFile file(dir.filePath("a.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(62, 'x'));
    file.close();
    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(dir.path());
    // The model reads the folder in the background, so the row and its texts are waited for.
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(root), 1, 10000);
    const QModelIndex item = model.index(0, 0, root);
    QTRY_COMPARE(item.siblingAtColumn(1).data().toString(), kJapanese.formattedDataSize(62));
    const QDateTime modified = QFileInfo(file).lastModified();
    EXPECT_EQ(item.siblingAtColumn(3).data().toString(),
              kJapanese.toString(modified, QLocale::ShortFormat));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before the application is made, so that its locale can come only from the argument.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    const std::unique_ptr<QApplication> application =
        framework::CreateApplicationInLocale(argc, argv, "ja_JP.UTF-8");
    return RUN_ALL_TESTS();
}
