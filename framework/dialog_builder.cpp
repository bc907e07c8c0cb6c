/*
 * Turns a dialog template into live Qt widgets. The constructor picks a font and measures base
 * units from it, and the rectangles Build gives to the controls are scaled by those units. Build
 * walks the template once to create, parent and group the controls, then a second time to tie
 * labels to later controls, which must exist by then. Each control's id is stored on its widget as
 * a property, which GetDlgItem searches for afterwards. The template is held by reference, so it
 * must outlive the builder.
 */
#include "framework/dialog_builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <vector>

#include "framework/elided_label.h"
#include "framework/qt_text.h"
#include "res/icon_table.h"

namespace {

// Build writes this property and GetDlgItem reads it, so both must use the same key.
constexpr const char* kIdProperty = "controlId";
constexpr const char* kFallbackFace = "IPAPGothic";
// A line of the dialog font in vertical dialog units.
constexpr int kLineHeight = 8;

QFont TemplateFont(const res::DialogTemplate& dialogTemplate) {
    const QString face = framework::Utf8(dialogTemplate.fontName);
    QFont font;
    if (QFontDatabase::hasFamily(face)) {
        font = QFont(face);
    } else if (QFontDatabase::hasFamily(kFallbackFace)) {
        font = QFont(kFallbackFace);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    }
    // Set last, because each branch above replaces the whole font, size included.
    font.setPointSize(dialogTemplate.pointSize);
    return font;
}

// The dialog manager's rule: the average width of the 52 Latin letters, rounded, and the
// height of a line.
QSize BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing by 26 gives twice the average width of the 52 letters; adding 1 before halving
    // rounds it. A width of 390 gives 15, then 16 / 2 = 8, for an average of 7.5.
    return QSize((width / 26 + 1) / 2, metrics.height());
}

// Rounded like MulDiv.
int Scale(int value, int base, int divisor) {
    // Widened first so that the product cannot overflow an int. Negative products are mirrored, so
    // halves round away from zero: 5 * 6 / 4 gives 8, and -5 * 6 / 4 gives -8.
    const long long product = static_cast<long long>(value) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}

// Judged by the template's class, so a widget from the factory counts as the control it replaces.
bool TakesFocus(res::ControlClass cls) {
    using enum res::ControlClass;
    return cls != Static && cls != GroupBox && cls != Progress;
}

// Compares dialog units with shared edges allowed, so a control exactly as large as the box is
// still inside it.
bool Contains(const res::DialogControl& outer, const res::DialogControl& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + inner.cy <= outer.y + outer.cy;
}

}  // namespace

CDialogBuilder::CDialogBuilder(const res::DialogTemplate& dialogTemplate)
    : m_template(dialogTemplate),
      m_font(TemplateFont(dialogTemplate)),
      m_baseUnits(BaseUnitsOf(m_font)) {}

QRect CDialogBuilder::MapDialogRect(int x, int y, int cx, int cy) const {
    // Horizontal units are quarters of the character width, vertical ones eighths of the height:
    // with base units of 8 by 16, a cx of 50 becomes 100 pixels and a cy of 14 becomes 28.
    // Position and size are rounded separately, so at base width 6 an x of 1 and a cx of 1 give 2
    // each, though 2 units together give 3.
    const int left = Scale(x, m_baseUnits.width(), 4);
    const int top = Scale(y, m_baseUnits.height(), 8);
    return QRect(left, top, Scale(cx, m_baseUnits.width(), 4), Scale(cy, m_baseUnits.height(), 8));
}

void CDialogBuilder::Build(QWidget* target) const {
    // Set before the children are made, so that they inherit the font their rectangles are
    // measured by.
    target->setFont(m_font);
    target->setFixedSize(MapDialogRect(0, 0, m_template.cx, m_template.cy).size());
    // A page's caption is its tab label.
    target->setWindowTitle(framework::Utf8(m_template.caption));
    // A page inside another widget must skip this: Qt::Dialog would turn it into a window of its
    // own. Changing the flags also hides a window, so Build belongs before showing it.
    if (target->isWindow()) {
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_template.style & res::kSysMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
        target->setWindowFlags(flags);
    }

    struct Frame {
        const res::DialogControl* control;
        QWidget* widget;
    };
    // Holds the group boxes made so far, so a box takes in only controls that follow it in the
    // template.
    std::vector<Frame> frames;
    std::vector<std::pair<const res::DialogControl*, QWidget*>> created;
    QButtonGroup* radioGroup = nullptr;

    for (const res::DialogControl& control : m_template.controls) {
        // Controls drawn inside a group box become its children, so that the box's mnemonic
        // leads into it, to the checked radio button first.
        QWidget* parent = target;
        QPoint origin;
        // Searched from the newest box back, so with an outer box listed before an inner one the
        // inner box becomes the parent.
        for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
            if (Contains(*frame->control, control)) {
                parent = frame->widget;
                // Template positions count from the dialog, Qt's from the parent. In a box at (20,
                // 30) pixels, a control at (28, 46) moves to (8, 16).
                origin = parent->mapTo(target, QPoint());
                break;
            }
        }

        QWidget* widget = nullptr;
        if (m_factory) widget = m_factory(control, parent);
        if (!widget) widget = CreateControl(control, parent);
        widget->setObjectName(framework::Utf8(control.name));
        widget->setProperty(kIdProperty, static_cast<int>(control.id));
        widget->setGeometry(
            MapDialogRect(control.x, control.y, control.cx, control.cy).translated(-origin));
        // An icon static takes the size of its icon.
        if (control.style & res::kIcon) widget->resize(widget->sizeHint());

        // Reset before the radio check, so a radio button carrying the flag opens the new group
        // itself.
        if (control.style & res::kGroup) radioGroup = nullptr;
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            if (!radioGroup) radioGroup = new QButtonGroup(target);
            // The id is the button's index in its group, counted before it is added: 0, 1, 2 and
            // so on.
            radioGroup->addButton(radio, static_cast<int>(radioGroup->buttons().size()));
        }
        if (control.cls == res::ControlClass::GroupBox) frames.push_back({&control, widget});
        created.emplace_back(&control, widget);
    }

    for (std::size_t i = 0; i < created.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(created[i].second);
        if (!label || !label->text().contains('&')) continue;
        // Statics, group boxes and progress bars are passed over; a label with no focusable
        // control after it gets no buddy.
        for (std::size_t next = i + 1; next < created.size(); ++next) {
            if (TakesFocus(created[next].first->cls)) {
                label->setBuddy(created[next].second);
                break;
            }
        }
    }
}

QWidget* CDialogBuilder::CreateControl(const res::DialogControl& control, QWidget* parent) const {
    const QString text = framework::Utf8(control.text);
    switch (control.cls) {
        case res::ControlClass::Static: {
            // A static with room for one line keeps to it; a taller one wraps its words.
            const bool oneLine = control.cy < 2 * kLineHeight;
            QLabel* label = oneLine && !(control.style & res::kIcon) ? new CElidedLabel(parent)
                                                                     : new QLabel(parent);
            if (control.style & res::kIcon) {
                // An icon static's text is its icon number; text that is not a number reads as 0.
                const QIcon icon(framework::Utf8(res::IconImage(text.toUInt())));
                label->setPixmap(icon.pixmap(32, 32));
            } else {
                label->setText(text);
                label->setWordWrap(!oneLine);
            }
            label->setAlignment(Qt::AlignTop |
                                (control.style & res::kCenter ? Qt::AlignHCenter : Qt::AlignLeft));
            return label;
        }
        case res::ControlClass::GroupBox:
            return new QGroupBox(text, parent);
        case res::ControlClass::Edit:
            return new QLineEdit(parent);
        case res::ControlClass::Button: {
            auto* button = new QPushButton(text, parent);
            button->setDefault(control.style & res::kDefPushButton);
            return button;
        }
        case res::ControlClass::Radio:
            return new QRadioButton(text, parent);
        case res::ControlClass::CheckBox:
            return new QCheckBox(text, parent);
        case res::ControlClass::ListView: {
            auto* list = new QTreeWidget(parent);
            // List and tree views share one widget class; a list merely hides the branch
            // decoration.
            list->setRootIsDecorated(false);
            return list;
        }
        case res::ControlClass::TreeView: {
            auto* tree = new QTreeWidget(parent);
            tree->setHeaderHidden(true);
            return tree;
        }
        case res::ControlClass::Progress: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            return bar;
        }
    }
    // Build uses the result unchecked, so a class value outside the cases must still yield a
    // widget.
    return new QWidget(parent);
}

QWidget* CDialogBuilder::GetDlgItem(const QWidget* dialog, platform::ControlId id) {
    // The search is recursive, which it must be to reach controls parented to group boxes.
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        const QVariant value = child->property(kIdProperty);
        // Without the isValid test, widgets that carry no id would read as 0 and match id 0.
        if (value.isValid() && value.toInt() == static_cast<int>(id)) return child;
    }
    return nullptr;
}
