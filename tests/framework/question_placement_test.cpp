#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <future>
#include <thread>

#include "framework/message_box.h"
#include "platform/prompt.h"
#include "res/resource.h"

namespace {

// A worker's question opens below its progress dialog; where the screen has no room there
// (a dialog near its bottom, as a main window restored at another scale puts it), it opens
// above it or beside it, inside the screen, and leaves the dialog's Cancel in sight.
TEST(QuestionPlacement, AQuestionNeverCoversTheDialogsCancel) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* label;
        QRect owner;
    } cases[] = {
        {"at the bottom", QRect(screen.left() + 100, screen.bottom() - 150, 360, 140)},
        {"in the bottom right corner",
         QRect(screen.right() - 360, screen.bottom() - 150, 360, 140)},
        {"nearly as tall as the screen",
         QRect(screen.left() + 20, screen.top() + 20, 300, screen.height() - 40)},
    };
    CMessageBox::Install();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QWidget owner;
        owner.setGeometry(c.owner);
        auto* pCancel = new QPushButton("ｷｬﾝｾﾙ", &owner);
        pCancel->setObjectName("IDCANCEL");
        pCancel->setGeometry(c.owner.width() - 90, c.owner.height() - 34, 80, 26);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        std::promise<int> answer;
        std::thread worker([&answer] {
            answer.set_value(platform::MessageBox(IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION));
        });
        CMessageBox* pBox = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&owner, &pBox] {
            pBox = owner.findChild<CMessageBox*>();
            return pBox && pBox->isVisible();
        }));
        const QRect box = pBox->frameGeometry();
        const QRect cancel(pCancel->mapToGlobal(QPoint(0, 0)), pCancel->size());
        EXPECT_FALSE(box.intersects(cancel));
        EXPECT_TRUE(screen.contains(box));
        pBox->buttons().front()->click();
        worker.join();
    }
    platform::SetPromptHandler({});
}

}  // namespace
