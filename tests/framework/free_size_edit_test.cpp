#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QWidget>

#include "framework/data_exchange.h"
#include "framework/dialog_builder.h"
#include "res/resource.h"

namespace {

// The free size takes up to ten digits: filled in, the edit shows all ten without scrolling (a
// cursor would scroll the first away), in the template's font, and it stays inside its group box.
TEST(FreeSizeEdit, TenDigitsFitWithoutScrolling) {
    {
        QWidget page;
        CDialogBuilder(*res::FindDialogTemplate(IDD_CUTPROPPAGE)).Build(&page);
        auto* edit = qobject_cast<QLineEdit*>(CDialogBuilder::GetDlgItem(&page, IDC_FREESIZE));
        ASSERT_NE(edit, nullptr);
        int value = 1000000000;
        ASSERT_TRUE(CDataExchange::UpdateData(&page, false, [&value](CDataExchange& dx) {
            DDX_Text(dx, IDC_FREESIZE, value);
            DDV_MinMaxInt(dx, value, 1, 1000000000);
        }));
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // The room for text inside the frame, less the 2 px a line edit keeps on each side.
        QStyleOptionFrame option;
        option.initFrom(edit);
        const QRect room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        EXPECT_GE(room.width() - 4, edit->fontMetrics().horizontalAdvance(edit->text()));
        for (auto* box : page.findChildren<QGroupBox*>()) {
            if (box->geometry().contains(edit->geometry().topLeft())) {
                EXPECT_LE(edit->geometry().right(), box->geometry().right());
            }
        }
    }
}

}  // namespace
