/*
 * Builds dialog templates into Qt widgets and checks that font, positions, radio groups, window
 * flags, mnemonics and tab order follow the template. A test looks up a template by id, lets
 * CDialogBuilder fill a widget the test owns, and finds the controls by object name, which is the
 * name of their id. Expected positions come from the builder's own MapDialogRect, so the position
 * tests rely on the first two tests, which check the base units and that mapping independently.
 */
#include "framework/dialog_builder.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <vector>

#include "res/resource.h"

namespace {

const res::DialogTemplate& Template(unsigned id) {
    const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(id);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    // The pointer is dereferenced either way, so the id has to be in the table.
    EXPECT_NE(dialogTemplate, nullptr);
    return *dialogTemplate;
}

template <typename T = QWidget>
T* Control(const QWidget& dialog, const char* name) {
    // The search is recursive, so controls inside a group box are found too. A missing one records
    // a failure and yields null.
    T* control = dialog.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

QRect RectIn(const QWidget& dialog, const QWidget& control) {
    // A control inside a group box has its geometry relative to that box, while the template
    // counts from the dialog's corner; mapTo converts.
    return QRect(control.mapTo(&dialog, QPoint()), control.size());
}

TEST(DialogBuilderTest, FontFallsBackToTheStandInFace) {
    const CDialogBuilder builder(Template(IDD_PROGRESS));
    EXPECT_EQ(builder.Font().pointSize(), 9);
    // The fallback can be observed only where the first face is missing and the second is
    // installed; elsewhere the check is skipped.
    if (!QFontDatabase::hasFamily("ＭＳ Ｐゴシック") && QFontDatabase::hasFamily("IPAPGothic")) {
        EXPECT_EQ(builder.Font().family(), "IPAPGothic");
    }
    // The dialog manager's rule: the rounded average width of the 52 letters, the line height.
    const QFontMetrics metrics(builder.Font());
    const double average =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0;
    // The base width is a whole number, so rounding may move it by up to half a pixel: 6.5 becomes
    // 7. The tiny extra absorbs floating-point error at exactly that half.
    EXPECT_NEAR(builder.BaseUnits().width(), average, 0.5 + 1e-9);
    EXPECT_EQ(builder.BaseUnits().height(), metrics.height());
}

TEST(DialogBuilderTest, DialogUnitsAreQuartersAndEighthsOfTheBaseUnitsRounded) {
    const CDialogBuilder builder(Template(IDD_PROGRESS));
    const QSize base = builder.BaseUnits();
    EXPECT_EQ(builder.MapDialogRect(4, 8, 8, 16),
              QRect(base.width(), base.height(), 2 * base.width(), 2 * base.height()));
    // Mostly counts that do not divide evenly. With a base width of 7, 185 units are 323.75 and
    // round to 324; rounding one unit to 2 first would give 370.
    for (int units : {1, 2, 3, 5, 7, 185}) {
        const QRect rect = builder.MapDialogRect(units, units, 0, 0);
        EXPECT_EQ(rect.left(), qRound(units * base.width() / 4.0)) << units;
        EXPECT_EQ(rect.top(), qRound(units * base.height() / 8.0)) << units;
    }
}

// Every control lands where its template puts it, also those placed inside a group box.
TEST(DialogBuilderTest, ControlsSitAtTheirTemplatePositionsWithTheirIdNames) {
    for (unsigned id : {IDD_ABOUTBOX, IDD_CUTPAGE, IDD_APPENDPAGE, IDD_CUTPROPPAGE, IDD_PROGRESS,
                        IDD_APPENDPROPPAGE}) {
        const res::DialogTemplate& dialogTemplate = Template(id);
        const CDialogBuilder builder(dialogTemplate);
        QWidget dialog;
        builder.Build(&dialog);
        // Only the size is compared, since the template's extent says nothing about where the
        // window stands.
        EXPECT_EQ(dialog.size(),
                  builder.MapDialogRect(0, 0, dialogTemplate.cx, dialogTemplate.cy).size())
            << id;
        for (const res::DialogControl& control : dialogTemplate.controls) {
            // By Win32 convention several controls can share this id, so it cannot identify one.
            if (control.id == IDC_STATIC) continue;
            QWidget* widget = Control(dialog, std::string(control.name).c_str());
            // Control has already recorded the failure; going on avoids dereferencing null.
            if (!widget) continue;
            EXPECT_EQ(CDialogBuilder::GetDlgItem(&dialog, control.id), widget);
            EXPECT_EQ(RectIn(dialog, *widget),
                      builder.MapDialogRect(control.x, control.y, control.cx, control.cy))
                << control.name;
        }
    }
}

TEST(DialogBuilderTest, RadioGroupsFollowTheGroupStartFlagsInTemplateOrder) {
    QWidget page;
    CDialogBuilder(Template(IDD_CUTPROPPAGE)).Build(&page);
    auto* first = Control<QRadioButton>(page, "IDC_SIZE_640K");
    QButtonGroup* sizes = first->group();
    ASSERT_NE(sizes, nullptr);
    const std::vector<const char*> order = {"IDC_SIZE_640K", "IDC_SIZE_720K", "IDC_SIZE_12M",
                                            "IDC_SIZE_144M", "IDC_SIZE_FREE"};
    ASSERT_EQ(sizes->buttons().size(), static_cast<qsizetype>(order.size()));
    for (int index = 0; index < static_cast<int>(order.size()); ++index) {
        // A button's id in its group is its place in the template, the same index that DDX_Radio
        // exchanges.
        EXPECT_EQ(sizes->button(index), Control<QRadioButton>(page, order[index])) << index;
    }

    QButtonGroup* ext = Control<QRadioButton>(page, "IDC_EXT_000")->group();
    ASSERT_NE(ext, nullptr);
    // Were the group start flag ignored, the two extension buttons would join the five sizes.
    EXPECT_NE(ext, sizes);
    EXPECT_EQ(ext->buttons().size(), 2);
    EXPECT_EQ(ext->button(1), Control<QRadioButton>(page, "IDC_EXT_001"));

    // Checking one group leaves the other alone.
    sizes->button(3)->click();
    ext->button(0)->click();
    // In a shared exclusive group the second click would have unchecked the first button.
    EXPECT_EQ(sizes->checkedId(), 3);
    EXPECT_EQ(ext->checkedId(), 0);
}

TEST(DialogBuilderTest, CaptionAndCloseBoxFollowTheDialogStyle) {
    QDialog about;
    CDialogBuilder(Template(IDD_ABOUTBOX)).Build(&about);
    EXPECT_EQ(about.windowTitle(), "ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(Control<QPushButton>(about, "IDOK")->isDefault());
    // The icon static shows icon 128 at its own size.
    const auto labels = about.findChildren<QLabel*>();
    // The icon is found by its picture, as the one label whose pixmap is not null.
    const auto icon = std::find_if(labels.begin(), labels.end(),
                                   [](QLabel* label) { return !label->pixmap().isNull(); });
    ASSERT_NE(icon, labels.end());
    EXPECT_EQ((*icon)->pixmap().size(), QSize(32, 32));

    // A page keeps its place in its parent and carries its tab label.
    QWidget sheet;
    auto* page = new QWidget(&sheet);
    CDialogBuilder(Template(IDD_APPENDPROPPAGE)).Build(page);
    // Giving a child window-type flags would turn it into a window of its own, so Build must not
    // do that to a page.
    EXPECT_FALSE(page->isWindow());
    EXPECT_EQ(page->windowTitle(), "結合");

    QDialog progress;
    CDialogBuilder(Template(IDD_PROGRESS)).Build(&progress);
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowSystemMenuHint);
}

// Mnemonics as a person uses them: Alt+D on the static goes to the folder edit, Alt+S on the
// size frame to its checked radio button; Tab follows the template order.
TEST(DialogBuilderTest, MnemonicsAndTabOrderFollowTheTemplate) {
    QDialog page;
    CDialogBuilder(Template(IDD_CUTPROPPAGE)).Build(&page);
    auto* folder = Control<QLineEdit>(page, "IDC_WRITEDIR");
    const auto labels = page.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->buddy(), folder);

    page.show();
    page.activateWindow();
    // QApplication::focusWidget returns null while no window of the program is active, so the key
    // checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    auto* free = Control<QRadioButton>(page, "IDC_SIZE_FREE");
    // The last size button, so that focus landing merely on the first of the group would be
    // noticed.
    free->setChecked(true);
    // Focus starts away from both targets, so each mnemonic has to move it.
    Control(page, "IDC_CUTSELECTONLY")->setFocus();

    QTest::keyClick(&page, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), folder);
    QTest::keyClick(&page, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), free);

    folder->setFocus();
    // A full circle, ending at the folder edit where it starts. Each radio group is a single stop:
    // the sizes at the checked IDC_SIZE_FREE, the extensions at IDC_EXT_000.
    const std::vector<const char*> tabs = {"IDC_SIZE_FREE",   "IDC_FREESIZE", "IDC_EXT_000",
                                           "IDC_TEXTCUTMODE", "IDC_LOGGING",  "IDC_CUTSELECTONLY",
                                           "IDC_BROWSE",      "IDC_WRITEDIR"};
    for (const char* name : tabs) {
        // The key goes to whatever has the focus now, so one wrong stop also shifts those after
        // it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Control(page, name)) << name;
    }
}

TEST(DialogBuilderTest, AFactoryReplacesAControlAndKeepsItsPlaceAndName) {
    const res::DialogTemplate& dialogTemplate = Template(IDD_CUTPAGE);
    CDialogBuilder builder(dialogTemplate);
    QWidget* made = nullptr;
    // Must be set before Build. Returning null leaves a control to the builder; the cast gives
    // both returns the same type, which the lambda's deduced return type requires.
    builder.SetControlFactory([&made](const res::DialogControl& control, QWidget* parent) {
        if (control.id != IDC_FILELIST) return static_cast<QWidget*>(nullptr);
        made = new QLabel("own list", parent);
        return made;
    });
    QWidget page;
    builder.Build(&page);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CDialogBuilder::GetDlgItem(&page, IDC_FILELIST), made);
    // The factory sets neither name nor geometry, so both must come from the builder.
    EXPECT_EQ(made->objectName(), "IDC_FILELIST");
    // Relies on the file list being the first control in this template.
    const res::DialogControl& list = dialogTemplate.controls.front();
    EXPECT_EQ(made->geometry(), builder.MapDialogRect(list.x, list.y, list.cx, list.cy));
}

}  // namespace
