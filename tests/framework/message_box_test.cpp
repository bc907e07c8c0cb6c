#include "framework/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <future>
#include <thread>
#include <vector>

#include "platform/prompt.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

struct StyleCase {
    platform::PromptStyle style;
    std::vector<std::pair<QString, int>> buttons;  // label and answer, in order
    QMessageBox::Icon icon;
    int escapeAnswer;  // 0: Esc and close leave the box open
};

// Buttons and icon, as the style's two nibbles were.
std::string Shown(platform::PromptStyle style) {
    return std::to_string(static_cast<unsigned>(style.buttons) | static_cast<unsigned>(style.icon));
}

const std::vector<StyleCase>& StyleCases() {
    static const std::vector<StyleCase> cases = {
        {MB_OK, {{"OK", IDOK}}, QMessageBox::Warning, IDOK},
        {MB_OK | MB_ICONASTERISK, {{"OK", IDOK}}, QMessageBox::Information, IDOK},
        {MB_OKCANCEL | MB_ICONHAND,
         {{"OK", IDOK}, {"ｷｬﾝｾﾙ", IDCANCEL}},
         QMessageBox::Critical,
         IDCANCEL},
        {MB_YESNO | MB_ICONEXCLAMATION,
         {{"はい(&Y)", IDYES}, {"いいえ(&N)", IDNO}},
         QMessageBox::Warning,
         0},
        {MB_YESNOCANCEL | MB_ICONQUESTION,
         {{"はい(&Y)", IDYES}, {"いいえ(&N)", IDNO}, {"ｷｬﾝｾﾙ", IDCANCEL}},
         QMessageBox::Question,
         IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION,
         {{"再試行(&R)", IDRETRY}, {"ｷｬﾝｾﾙ", IDCANCEL}},
         QMessageBox::Warning,
         IDCANCEL},
        {MB_RETRYCANCEL,
         {{"再試行(&R)", IDRETRY}, {"ｷｬﾝｾﾙ", IDCANCEL}},
         QMessageBox::NoIcon,
         IDCANCEL},
        {MB_ABORTRETRYIGNORE,
         {{"中止(&A)", IDABORT}, {"再試行(&R)", IDRETRY}, {"無視(&I)", IDIGNORE}},
         QMessageBox::NoIcon,
         0},
    };
    return cases;
}

QAbstractButton* ButtonLabelled(const QMessageBox& box, const QString& label) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == label) return button;
    }
    return nullptr;
}

TEST(MessageBoxTest, EachStyleHasItsJapaneseButtonsIconAndAnswers) {
    for (const StyleCase& style : StyleCases()) {
        SCOPED_TRACE(Shown(style.style));
        for (const auto& [label, answer] : style.buttons) {
            CMessageBox box("本文", style.style);
            EXPECT_EQ(box.windowTitle(), "Kestrup");
            EXPECT_EQ(box.text(), "本文");
            EXPECT_EQ(box.icon(), style.icon);
            EXPECT_EQ(box.buttons().size(), static_cast<qsizetype>(style.buttons.size()));
            EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()),
                      ButtonLabelled(box, style.buttons.front().first));
            QAbstractButton* button = ButtonLabelled(box, label);
            ASSERT_NE(button, nullptr) << label.toStdString();
            box.show();
            button->click();
            EXPECT_FALSE(box.isVisible());
            EXPECT_EQ(box.Answer(), answer) << label.toStdString();
        }
    }
}

TEST(MessageBoxTest, EscAndCloseAnswerCancelOnlyWhereTheStyleHasOne) {
    for (const StyleCase& style : StyleCases()) {
        SCOPED_TRACE(Shown(style.style));
        for (bool byEsc : {true, false}) {
            CMessageBox box("本文", style.style);
            box.show();
            if (byEsc) {
                QTest::keyClick(&box, Qt::Key_Escape);
            } else {
                box.close();
            }
            EXPECT_EQ(box.isVisible(), style.escapeAnswer == 0);
            if (style.escapeAnswer != 0) {
                EXPECT_EQ(box.Answer(), style.escapeAnswer);
            }
        }
    }
}

// Clicks the first button labelled label of the first visible message box, once one is up.
QWidget* AnswerWhenShown(const QString& label) {
    CMessageBox* shown = nullptr;
    const bool up = QTest::qWaitFor([&shown] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<CMessageBox*>(window);
            if (box && box->isVisible()) shown = box;
        }
        return shown != nullptr;
    });
    if (!up) return nullptr;
    QWidget* parent = shown->parentWidget();
    EXPECT_EQ(shown->windowModality(), Qt::NonModal);
    QAbstractButton* button = ButtonLabelled(*shown, label);
    EXPECT_NE(button, nullptr);
    if (button) button->click();
    return parent;
}

// The prompt port from a worker: the box comes up on the UI thread, as a child of the modal
// dialog that is open, and the worker gets the button pressed.
TEST(MessageBoxTest, AWorkersQuestionIsShownOnTheUiThreadAndAnswered) {
    CMessageBox::Install();
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();

    std::promise<int> answer;
    std::thread worker([&answer] {
        answer.set_value(platform::MessageBox(IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION));
    });
    EXPECT_EQ(AnswerWhenShown("いいえ(&N)"), &dialog);
    std::future<int> result = answer.get_future();
    ASSERT_TRUE(QTest::qWaitFor([&result] {
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    worker.join();
    EXPECT_EQ(result.get(), IDNO);
    platform::SetPromptHandler({});
}

// Qt hands the focus that the window manager gives a window blocked by the progress dialog
// (the main window, after the last job's dialog closed) to the dialog, also after a worker's
// question has come up over it; Return then went to the dialog's Cancel. The focus goes on
// to the question while it is open, and stays with the dialog once it is answered.
TEST(MessageBoxTest, TheFocusGivenToTheDialogGoesToItsWorkersOpenQuestion) {
    CMessageBox::Install();
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    std::promise<int> answer;
    std::thread worker([&answer] {
        answer.set_value(platform::MessageBox(IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION));
    });
    CMessageBox* pBox = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&pBox, &dialog] {
        pBox = dialog.findChild<CMessageBox*>();
        return pBox && pBox->isActiveWindow();
    }));
    dialog.activateWindow();
    QTest::qWait(50);
    EXPECT_TRUE(pBox->isActiveWindow());

    ButtonLabelled(*pBox, "はい(&Y)")->click();
    worker.join();
    EXPECT_EQ(answer.get_future().get(), IDYES);
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::qWait(50);
    EXPECT_TRUE(dialog.isActiveWindow());
    platform::SetPromptHandler({});
}

TEST(MessageBoxTest, TheUiThreadsQuestionIsModalWithTheStringTablesText) {
    CMessageBox::Install();
    QString text;
    bool modal = false;
    QTimer::singleShot(0, [&text, &modal] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) return;
        auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        text = box->text();
        modal = box->isModal();
        ButtonLabelled(*box, "再試行(&R)")->click();
    });
    EXPECT_EQ(platform::MessageBox(IDP_DISK_FULL, MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDRETRY);
    EXPECT_EQ(text.toStdString(), res::LoadString(IDP_DISK_FULL));
    EXPECT_TRUE(modal);
    platform::SetPromptHandler({});
}

}  // namespace
