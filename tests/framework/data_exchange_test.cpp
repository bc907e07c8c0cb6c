/*
 * Moves values between variables and the controls of a real dialog page, in both directions, and
 * checks how bad input is refused. The page is built from its resource template and shown active
 * for each test. One callback lists the DDX and DDV calls; UpdateData() runs it with false to fill
 * the controls and with true to read them back, returning false when a check fails. A failure
 * raises a modal prompt, so ReadFreeSize() queues a timer that answers it while UpdateData() is
 * still blocked.
 */
#include "framework/data_exchange.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <optional>

#include "framework/dialog_builder.h"
#include "framework/message_box.h"
#include "res/resource.h"

namespace {

class DataExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        CDialogBuilder(*res::FindDialogTemplate(IDD_CUTPROPPAGE)).Build(&m_page);
        m_page.show();
        m_page.activateWindow();
        // Widgets take keyboard focus only in an active window, and later checks compare the
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_page));
    }

    template <typename T>
    T* Item(platform::ControlId id) {
        // Null when the control is not a T. Callers dereference the result directly, so T must
        // match the template.
        return qobject_cast<T*>(CDialogBuilder::GetDlgItem(&m_page, id));
    }

    // Reads the free size as the options page does, answering the prompt if one comes up.
    bool ReadFreeSize(int& value, QString& prompt) {
        bool done = false;
        QTimer::singleShot(0, [&prompt, &done] {
            // Accepted input raises no box and runs no event loop, so the timer then fires only in
            // the qWait() at the end, where done is already true and the wait returns at once.
            if (!QTest::qWaitFor([&done] { return done || QApplication::activeModalWidget(); })) {
                return;
            }
            auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            prompt = box->text();
            box->buttons().front()->click();
        });
        const bool ok = CDataExchange::UpdateData(&m_page, true, [&value](CDataExchange& dx) {
            DDX_Text(dx, IDC_FREESIZE, value);
            DDV_MinMaxInt(dx, value, 1, 1000000000);
        });
        // A timer that found no box ends here, before the next case.
        done = true;
        // The lambda holds references to prompt and done, so it must have run before they go out
        // of scope.
        QTest::qWait(0);
        return ok;
    }

    QWidget m_page;
};

TEST_F(DataExchangeTest, FieldsGoIntoTheControlsAndComeBack) {
    int size = 3;
    int ext = 1;
    bool logging = true;
    std::string folder = "/tmp/出力/";
    int freeSize = 512000;
    auto exchange = [&](CDataExchange& dx) {
        // A radio group is named by its first button and exchanged as an index: ext 1 checks
        // IDC_EXT_001, and size 3 checks IDC_SIZE_144M.
        DDX_Radio(dx, IDC_EXT_000, ext);
        DDX_Check(dx, IDC_LOGGING, logging);
        DDX_Radio(dx, IDC_SIZE_640K, size);
        DDX_Text(dx, IDC_WRITEDIR, folder);
        DDX_Text(dx, IDC_FREESIZE, freeSize);
    };
    ASSERT_TRUE(CDataExchange::UpdateData(&m_page, false, exchange));
    EXPECT_TRUE(Item<QRadioButton>(IDC_SIZE_144M)->isChecked());
    EXPECT_TRUE(Item<QRadioButton>(IDC_EXT_001)->isChecked());
    EXPECT_TRUE(Item<QCheckBox>(IDC_LOGGING)->isChecked());
    EXPECT_EQ(Item<QLineEdit>(IDC_WRITEDIR)->text(), "/tmp/出力/");
    EXPECT_EQ(Item<QLineEdit>(IDC_FREESIZE)->text(), "512000");

    // The radio index is the place in the template, not the id order: 720KB is index 1.
    Item<QRadioButton>(IDC_SIZE_720K)->click();
    Item<QCheckBox>(IDC_LOGGING)->click();
    Item<QLineEdit>(IDC_WRITEDIR)->setText("D:\\out");
    Item<QLineEdit>(IDC_FREESIZE)->setText("200000");
    ASSERT_TRUE(CDataExchange::UpdateData(&m_page, true, exchange));
    EXPECT_EQ(size, 1);
    EXPECT_EQ(ext, 1);
    EXPECT_FALSE(logging);
    EXPECT_EQ(folder, "D:\\out");
    EXPECT_EQ(freeSize, 200000);
}

// A size outside the presets shows no preset checked and reads back as -1.
TEST_F(DataExchangeTest, AnIndexOutsideTheGroupChecksNoButton) {
    // A button is checked beforehand, so the test shows that index 9 clears the choice and does
    // not merely leave an empty group empty.
    Item<QRadioButton>(IDC_SIZE_12M)->click();
    int size = 9;
    auto exchange = [&size](CDataExchange& dx) { DDX_Radio(dx, IDC_SIZE_640K, size); };
    ASSERT_TRUE(CDataExchange::UpdateData(&m_page, false, exchange));
    EXPECT_EQ(Item<QRadioButton>(IDC_SIZE_640K)->group()->checkedButton(), nullptr);
    ASSERT_TRUE(CDataExchange::UpdateData(&m_page, true, exchange));
    EXPECT_EQ(size, -1);
    // The group is still exclusive afterwards.
    Item<QRadioButton>(IDC_SIZE_FREE)->click();
    Item<QRadioButton>(IDC_SIZE_640K)->click();
    EXPECT_FALSE(Item<QRadioButton>(IDC_SIZE_FREE)->isChecked());
}

TEST_F(DataExchangeTest, TheFreeSizeIsAWholeNumberInItsRange) {
    struct Case {
        const char* text;
        std::optional<int> value;  // nullopt: refused with prompt
        const char* prompt;
    };
    // 1000000001 still fits an int and fails the range check, while 99999999999 does not fit and
    // gets the same prompt as text that is no number.
    const Case cases[] = {
        {"0", std::nullopt, "1 から 1000000000 までの整数を入力してください。"},
        {"1000000001", std::nullopt, "1 から 1000000000 までの整数を入力してください。"},
        {"-5", std::nullopt, "1 から 1000000000 までの整数を入力してください。"},
        {"abc", std::nullopt, "整数を入力してください。"},
        {"12x", std::nullopt, "整数を入力してください。"},
        {"", std::nullopt, "整数を入力してください。"},
        {"99999999999", std::nullopt, "整数を入力してください。"},
        {"1", 1, ""},
        {" 42 ", 42, ""},
        {"+7", 7, ""},
        {"1000000000", 1000000000, ""},
    };
    auto* edit = Item<QLineEdit>(IDC_FREESIZE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The focus starts elsewhere, so finding it on the edit afterwards proves that the refusal
        // moved it.
        Item<QLineEdit>(IDC_WRITEDIR)->setFocus();
        edit->setText(c.text);
        // Outside the accepted range, so a match below must come from the exchange.
        int value = -99;
        QString prompt;
        const bool ok = ReadFreeSize(value, prompt);
        EXPECT_EQ(ok, c.value.has_value());
        EXPECT_EQ(prompt.toStdString(), c.prompt);
        if (c.value) {
            EXPECT_EQ(value, *c.value);
        } else {
            // The refused control has the focus with its text selected, ready to be retyped.
            EXPECT_EQ(m_page.focusWidget(), edit);
            EXPECT_EQ(edit->selectedText(), edit->text());
        }
    }
}

// With a preset chosen the edit is disabled: still checked, but the focus stays where it was.
TEST_F(DataExchangeTest, ADisabledFreeSizeIsCheckedButNotFocused) {
    auto* edit = Item<QLineEdit>(IDC_FREESIZE);
    // 0 is a whole number below the minimum of 1, so the range prompt is the one expected.
    edit->setText("0");
    edit->setEnabled(false);
    Item<QLineEdit>(IDC_WRITEDIR)->setFocus();
    int value = 0;
    QString prompt;
    EXPECT_FALSE(ReadFreeSize(value, prompt));
    EXPECT_EQ(prompt, "1 から 1000000000 までの整数を入力してください。");
    EXPECT_EQ(m_page.focusWidget(), Item<QLineEdit>(IDC_WRITEDIR));
}

}  // namespace
