/*
 * Drives the options sheet with simulated clicks to check that the join script setting travels
 * from its check box to the next cut and, over an exit and a new start, through the profile.
 * OnAdvancedPage queues its work on a zero timer and only then opens the modal sheet, so the steps
 * run inside the sheet's own event loop. The steps get the sheet and the box and close the sheet
 * through Press.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "app/main_frame.h"
#include "document/kestrup_doc.h"
#include "framework/property_page.h"
#include "framework/property_sheet.h"
#include "res/resource.h"
#include "settings/profile.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/file_util.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::Exists;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::TempDir;

class JoinScriptOptionTest : public AppTest {
protected:
    // Opens the options on the page 詳細 and runs steps on its join script box; they press
    // OK or Cancel.
    void OnAdvancedPage(const std::function<void(CPropertySheet&, QCheckBox&)>& steps) {
        // A failed ASSERT in the timer callback returns only from the lambda, so this flag tells
        // the test that the steps were never completed.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* pSheet = dynamic_cast<CPropertySheet*>(QApplication::activeModalWidget());
            ASSERT_NE(pSheet, nullptr);
            auto* pTabs = pSheet->findChild<QTabWidget*>();
            QTest::mouseClick(pTabs->tabBar(), Qt::LeftButton, {},
                              pTabs->tabBar()->tabRect(2).center());
            auto* pPage = static_cast<CPropertyPage*>(pTabs->currentWidget());
            auto* pBox = qobject_cast<QCheckBox*>(pPage->GetDlgItem(IDC_JOIN_SCRIPT));
            ASSERT_NE(pBox, nullptr);
            EXPECT_EQ(pBox->text(), "結合用ｽｸﾘﾌﾟﾄを出力する(&J)");
            steps(*pSheet, *pBox);
            ran = true;
            // OnCommand does not return while the sheet is open; steps that pressed no button end
            // here as a cancel.
            if (pSheet->isVisible()) pSheet->reject();
        });
        EXPECT_TRUE(Frame().OnCommand(ID_OPTIONS));
        EXPECT_TRUE(ran);
    }
    static void Press(CPropertySheet& sheet, const char* button) {
        QTest::mouseClick(sheet.findChild<QPushButton*>(button), Qt::LeftButton);
    }
};

// Off at first; checked, it reaches the next cut, which leaves a script that joins, and at exit
// the profile, from which the next start shows it again.
TEST_F(JoinScriptOptionTest, TheBoxReachesTheNextCutAndTheNextStart) {
    const std::string source = MakeFile("動画 'a'.bin", 250);
    Doc().AddCutFile(source);
    OnAdvancedPage([](CPropertySheet& sheet, QCheckBox& box) {
        EXPECT_FALSE(box.isChecked());
        QTest::mouseClick(&box, Qt::LeftButton);
        Press(sheet, "IDOK");
    });
    ASSERT_TRUE(Frame().OnCommand(ID_CUT));
    const std::string script = Path("動画 'a'.join.sh");
    ASSERT_TRUE(Exists(script));
    if (test_support::OnPath("dash")) {
        // The joined file has the same name as the source, so it is looked for in a fresh
        // directory of its own.
        const TempDir out;
        const auto r = RunProgram({"dash", script}, out.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(out / "動画 'a'.bin"), ReadFile(source));
    }

    End();
    // Read only after End; the fallback -1 tells a missing entry from a stored 0.
    EXPECT_EQ(profile::GetProfileInt("Advanced", "JoinScript", -1), 1);
    Start();
    OnAdvancedPage([](CPropertySheet& sheet, QCheckBox& box) {
        EXPECT_TRUE(box.isChecked());
        Press(sheet, "IDCANCEL");
    });
}

}  // namespace
