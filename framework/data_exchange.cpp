/*
 * Moves values between a dialog's controls and the caller's variables, out of the controls when
 * m_bSaveAndValidate is true and into them when it is false. UpdateData runs the caller's exchange
 * function, in which each DDX call looks its control up through PrepareCtrl, and so makes it the
 * last control, on which a DDV call after it works. Text that is no number, or a number out of
 * range, brings a message; Fail then throws, which ends the exchange and makes UpdateData return
 * false. Variables set before that keep their new values.
 */
#include "framework/data_exchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <charconv>

#include "framework/dialog_builder.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

// A control of another kind reads as empty text, and SetTextOf leaves it as it is.
QString TextOf(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    return {};
}

void SetTextOf(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    }
}

// Optional blanks around an optionally signed decimal number that fits an int.
bool ParseInt(const std::string& text, int& value) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(" \t");
    // For " 42 " first is 1 and last is 2, which gives a length of 2.
    std::string_view digits(text.data() + first, last - first + 1);
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        // from_chars takes a minus sign but no plus, so the plus is removed first; without this
        // test "+-5" would then pass as -5.
        if (digits.starts_with('-')) return false;
    }
    int parsed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // A number that overflows an int sets error, and one with something after it, such as "12a" or
    // "1 2", stops before the end. Either way value is left untouched.
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    value = parsed;
    return true;
}

}  // namespace

CDataExchange::CDataExchange(QWidget* dialog, bool bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(dialog) {}

bool CDataExchange::UpdateData(QWidget* dialog, bool bSaveAndValidate,
                               const std::function<void(CDataExchange&)>& exchange) {
    CDataExchange dx(dialog, bSaveAndValidate);
    try {
        // Only Failure is caught; any other exception goes on to the caller.
        exchange(dx);
    } catch (const Failure&) {
        return false;
    }
    return true;
}

QWidget* CDataExchange::PrepareCtrl(platform::ControlId id) {
    m_pLastControl = CDialogBuilder::GetDlgItem(m_pDlgWnd, id);
    return m_pLastControl;
}

void CDataExchange::Fail() {
    if (m_pLastControl) {
        m_pLastControl->setFocus(Qt::OtherFocusReason);
        // With the whole text selected, the next typing replaces the refused entry.
        if (auto* edit = qobject_cast<QLineEdit*>(m_pLastControl)) edit->selectAll();
    }
    throw Failure{};
}

// The value is a button's id within its QButtonGroup, not its control id. checkedId() gives -1
// when no button is checked, and writing -1 back finds no button and so clears the group.
void DDX_Radio(CDataExchange& dx, platform::ControlId id, int& value) {
    auto* first = qobject_cast<QAbstractButton*>(dx.PrepareCtrl(id));
    QButtonGroup* group = first ? first->group() : nullptr;
    if (!group) return;
    if (dx.m_bSaveAndValidate) {
        value = group->checkedId();
        return;
    }
    if (QAbstractButton* button = group->button(value)) {
        button->setChecked(true);
        return;
    }
    // No index of the group: no button checked, which an exclusive group does not allow.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) button->setChecked(false);
    group->setExclusive(true);
}

void DDX_Check(CDataExchange& dx, platform::ControlId id, bool& value) {
    auto* button = qobject_cast<QAbstractButton*>(dx.PrepareCtrl(id));
    if (!button) return;
    if (dx.m_bSaveAndValidate) {
        value = button->isChecked();
    } else {
        button->setChecked(value);
    }
}

void DDX_Text(CDataExchange& dx, platform::ControlId id, std::string& value) {
    QWidget* control = dx.PrepareCtrl(id);
    if (!control) return;
    if (dx.m_bSaveAndValidate) {
        value = TextOf(control).toStdString();
    } else {
        SetTextOf(control, QString::fromStdString(value));
    }
}

void DDX_Text(CDataExchange& dx, platform::ControlId id, int& value) {
    QWidget* control = dx.PrepareCtrl(id);
    if (!control) return;
    if (!dx.m_bSaveAndValidate) {
        SetTextOf(control, QString::number(value));
        return;
    }
    if (!ParseInt(TextOf(control).toStdString(), value)) {
        // The message has to come before Fail, which does not return.
        CMessageBox::Show(std::string(res::LoadString(AFX_IDP_PARSE_INT)), MB_OK);
        dx.Fail();
    }
}

namespace {

// Widens a number field so that the longer of its two limits fits.
void FitDigits(QLineEdit* edit, int min, int max) {
    // A minus sign counts as one more place: from -100 to 99 the longest is 4.
    const auto longest = std::max(QString::number(min).size(), QString::number(max).size());
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c) {
        digit = std::max(digit, edit->fontMetrics().horizontalAdvance(QChar(c)));
    }
    // The digits at their widest, the edit's margins and the 2 px it keeps each side of text.
    const QMargins margins = edit->textMargins();
    const int text = digit * static_cast<int>(longest) + margins.left() + margins.right() + 2 * 2;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    // The style adds its frame around the text's size, so the width compared below is that of the
    // whole control.
    const QSize size = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                       QSize(text, edit->height()), edit);
    // Never narrows: a field already wide enough keeps its size.
    if (size.width() > edit->width()) edit->resize(size.width(), edit->height());
}

}  // namespace

// Has to follow the DDX call of the same control directly, as a DDX call for another one would
// change the last control. When the dialog is filled it only fits the field's width, and value is
// not checked.
void DDV_MinMaxInt(CDataExchange& dx, int value, int min, int max) {
    if (!dx.m_bSaveAndValidate) {
        if (auto* edit = qobject_cast<QLineEdit*>(dx.LastControl())) FitDigits(edit, min, max);
        return;
    }
    // Both limits are allowed: for 1 to 99, 1 and 99 pass while 0 and 100 are refused.
    if (value >= min && value <= max) return;
    CMessageBox::Show(
        res::FormatString2(AFX_IDP_PARSE_INT_RANGE, std::to_string(min), std::to_string(max)),
        MB_OK | MB_ICONEXCLAMATION);
    dx.Fail();
}
