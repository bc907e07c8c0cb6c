#include <gtest/gtest.h>

#include <QTest>

#include "app/kestrup_view.h"
#include "app/main_frame.h"
#include "framework/status_bar.h"
#include "res/resource.h"
#include "tests/gui/app_fixture.h"

namespace {

class WindowFitTest : public AppTest {};

// The status bar hidden from the View menu takes its room with it, and shown again gives it
// back; the sheet stays where it was, and the window stays fixed in size.
TEST_F(WindowFitTest, HidingTheStatusBarLeavesNoEmptyBand) {
    Start();
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    const QSize size = Frame().size();
    const int statusBar = Frame().GetMessageBar()->height();
    ASSERT_GT(statusBar, 0);
    ASSERT_TRUE(Frame().OnCommand(ID_VIEW_STATUS_BAR));
    ASSERT_FALSE(Shown(Frame().GetMessageBar()));
    EXPECT_EQ(Frame().size(), size - QSize(0, statusBar));
    EXPECT_EQ(Frame().minimumSize(), Frame().maximumSize());
    // Nothing of the view below the sheet but its edge.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return View().geometry().bottom() == Frame().height() - 1; }));
    ASSERT_TRUE(Frame().OnCommand(ID_VIEW_STATUS_BAR));
    EXPECT_EQ(Frame().size(), size);
}

}  // namespace
