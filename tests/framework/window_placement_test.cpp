#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <future>
#include <thread>

#include "engine/jobs/cut_file.h"
#include "framework/dialog_builder.h"
#include "framework/elided_label.h"
#include "framework/message_box.h"
#include "framework/modal_dialog_window.h"
#include "framework/property_page.h"
#include "framework/property_sheet.h"
#include "framework/qt_modal_host.h"
#include "platform/modal_host.h"
#include "platform/prompt.h"
#include "res/dialog_template.h"
#include "res/resource.h"

namespace {

// A long path wrapped at a '/' showed only its first line, hiding the file name and the verb.
TEST(OneLineStaticTest, AProgressTextTooWideIsElidedInTheMiddleOnOneLine) {
    QWidget dialog;
    CDialogBuilder(*res::FindDialogTemplate(IDD_PROGRESS)).Build(&dialog);
    auto* pText =
        qobject_cast<CElidedLabel*>(CDialogBuilder::GetDlgItem(&dialog, IDC_PROGRESS_TEXT));
    ASSERT_NE(pText, nullptr);
    EXPECT_FALSE(pText->wordWrap());

    const QString shortText = "\"/tmp/a.avi\"を分割中...";
    pText->setText(shortText);
    EXPECT_EQ(pText->ShownText(), shortText);

    const QString longText =
        "\"/home/u/a/very/long/folder/of/films/from/the/summer/holidays/movie.avi\"を分割中...";
    pText->setText(longText);
    EXPECT_EQ(pText->text(), longText);
    const QString shown = pText->ShownText();
    EXPECT_TRUE(shown.startsWith("\"/home/")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("movie.avi\"を分割中...")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(pText->fontMetrics().horizontalAdvance(shown), pText->contentsRect().width());
    EXPECT_EQ(pText->height(), CDialogBuilder(*res::FindDialogTemplate(IDD_PROGRESS))
                                   .MapDialogRect(10, 10, 165, 8)
                                   .height());
}

// A static with a mnemonic that fits shows it, not an elided "&".
TEST(OneLineStaticTest, ALabelThatFitsIsShownWhole) {
    QWidget page;
    CDialogBuilder(*res::FindDialogTemplate(IDD_CUTPROPPAGE)).Build(&page);
    for (auto* pLabel : page.findChildren<CElidedLabel*>()) {
        EXPECT_EQ(pLabel->ShownText(), pLabel->text()) << pLabel->text().toStdString();
    }
}

// A dialog of a fixed size asks for neither a minimise nor a maximise button, as shown. (Some
// window managers, openbox among them, draw both on every window whatever it asks.)
void ExpectFixedSizeWithoutMinMax(QWidget& dialog, const char* name) {
    SCOPED_TRACE(name);
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
}

TEST(DialogFlagsTest, NoDialogOffersMinimiseOrMaximiseAndNoneCanBeResized) {
    for (unsigned id : {IDD_PROGRESS, IDD_ABOUTBOX}) {
        QDialog dialog;
        CDialogBuilder(*res::FindDialogTemplate(id)).Build(&dialog);
        dialog.show();
        ExpectFixedSizeWithoutMinMax(dialog, id == IDD_PROGRESS ? "progress" : "about");
    }
    for (platform::PromptStyle style : {MB_OK, MB_YESNO, MB_RETRYCANCEL, MB_ABORTRETRYIGNORE}) {
        CMessageBox box("本文", style);
        box.show();
        ExpectFixedSizeWithoutMinMax(box, "message box");
    }
    // The pages are the caller's and outlive the sheet.
    CPropertyPage cut(IDD_CUTPROPPAGE);
    CPropertyPage join(IDD_APPENDPROPPAGE);
    CPropertySheet sheet(AFX_IDS_APP_TITLE, nullptr, 0);
    sheet.AddPage(&cut);
    sheet.AddPage(&join);
    QTimer::singleShot(0, [&sheet] {
        ExpectFixedSizeWithoutMinMax(sheet, "options sheet");
        sheet.reject();
    });
    sheet.DoModal();
}

// The owner somewhere off the middle of the screen, so that a window placed in the middle of
// the screen is told apart from one placed on its owner.
class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        m_owner.setGeometry(screen.left() + 40, screen.top() + 60, 420, 300);
        m_owner.show();
        m_owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_owner));
    }

    // Qt places a dialog on its parent too, but leaves the window manager free to move it
    // (to the middle of the screen, say); a position of the program's own is kept.
    void ExpectOnOwner(const QRect& frame, bool bPlacedByProgram) const {
        const QPoint offset = frame.center() - m_owner.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
        EXPECT_TRUE(bPlacedByProgram);
    }

    QWidget m_owner;
};

TEST_F(WindowPlacementTest, AMessageBoxOpensInTheMiddleOfItsOwner) {
    QRect frame;
    bool placed = false;
    QTimer::singleShot(0, [&frame, &placed] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) return;
        QWidget* pBox = QApplication::activeModalWidget();
        frame = pBox->frameGeometry();
        placed = pBox->testAttribute(Qt::WA_Moved);
        static_cast<CMessageBox*>(pBox)->buttons().front()->click();
    });
    CMessageBox box("本文", MB_OK, &m_owner);
    box.exec();
    ExpectOnOwner(frame, placed);
}

// Centred, a worker's question covered its progress dialog's text and Cancel, which stays
// usable while the question is open.
TEST_F(WindowPlacementTest, AWorkersQuestionOpensBelowItsProgressDialog) {
    CMessageBox::Install();
    std::promise<int> answer;
    std::thread worker([&answer] {
        answer.set_value(platform::MessageBox(IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION));
    });
    CMessageBox* pBox = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([this, &pBox] {
        pBox = m_owner.findChild<CMessageBox*>();
        return pBox && pBox->isVisible();
    }));
    EXPECT_TRUE(pBox->testAttribute(Qt::WA_Moved));
    const auto expectBelow = [this, pBox] {
        const QRect frame = pBox->frameGeometry();
        const QRect owner = m_owner.frameGeometry();
        EXPECT_EQ(frame.top(), owner.bottom() + 1);
        EXPECT_LE(std::abs(frame.center().x() - owner.center().x()), 1);
    };
    expectBelow();
    // The window manager moves a dialog just shown to where it keeps it, after the box is up.
    m_owner.move(m_owner.pos() + QPoint(30, 20));
    QTest::qWait(20);
    expectBelow();
    pBox->buttons().front()->click();
    worker.join();
    platform::SetPromptHandler({});
}

TEST_F(WindowPlacementTest, TheProgressDialogOpensInTheMiddleOfTheMainWindow) {
    QTemporaryDir dir;
    const QString source = dir.filePath("movie.avi");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(250, 'k'));
    file.close();
    CQtModalHost::Install();
    CutSettings settings;
    settings.cutSize = 100;
    settings.logging = false;

    QRect frame;
    bool placed = false;
    QPointer<QWidget> parent;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) return;
        QWidget* pProgress = QApplication::activeModalWidget();
        frame = pProgress->frameGeometry();
        placed = pProgress->testAttribute(Qt::WA_Moved);
        parent = pProgress->parentWidget();
    });
    CCutFile job(source.toStdString(), settings);
    job.Cut();
    platform::SetModalHost(nullptr);
    EXPECT_EQ(parent, &m_owner);
    ExpectOnOwner(frame, placed);
}

}  // namespace
