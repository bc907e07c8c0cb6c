#include "app/kestrup_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSettings>
#include <QTimer>
#include <QtTest/QTest>

#include "app/main_frame.h"
#include "framework/dialog_builder.h"
#include "res/resource.h"
#include "settings/profile.h"

namespace {

QSettings Profile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orlenby", "Kestrup");
}

class KestrupAppTest : public ::testing::Test {
protected:
    void SetUp() override { Profile().clear(); }
};

TEST_F(KestrupAppTest, StartsShowingTheFrameAndEndsWritingWindowValuesAndSettings) {
    profile::WriteProfileInt("Settings", "WindowLeft", 30);
    profile::WriteProfileInt("Settings", "Size", 2);
    CKestrupApp app;
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.GetMainWnd(), frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->pos().x(), 30);
    EXPECT_EQ(Profile().allKeys().size(), 2);

    // With nothing to cut, the cut is shown disabled.
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->GetCommandActions().Find(ID_CUT)->isEnabled());
    EXPECT_TRUE(frame->GetCommandActions().Find(ID_APP_EXIT)->isEnabled());
    EXPECT_TRUE(frame->GetCommandActions().Find(ID_APP_ABOUT)->isEnabled());

    EXPECT_TRUE(frame->OnCommand(ID_APP_EXIT));
    EXPECT_FALSE(frame->isVisible());
    app.ExitInstance();
    EXPECT_EQ(app.GetMainFrame(), nullptr);

    QSettings settings = Profile();
    settings.beginGroup("Settings");
    EXPECT_EQ(settings.childKeys().size(), 13);
    EXPECT_EQ(settings.value("WindowLeft").toInt(), 30);
    EXPECT_EQ(settings.value("ShowStatusBar").toInt(), 268435456);
    EXPECT_EQ(settings.value("Size").toInt(), 2);
}

TEST_F(KestrupAppTest, AboutBoxIsModalAndClosesWithOk) {
    CKestrupApp app;
    ASSERT_TRUE(app.InitInstance());
    QString caption;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        caption = about->windowTitle();
        modal = about->isModal();
        auto* ok = qobject_cast<QAbstractButton*>(CDialogBuilder::GetDlgItem(about, IDOK));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(app.GetMainFrame()->OnCommand(ID_APP_ABOUT));
    EXPECT_EQ(caption, QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
