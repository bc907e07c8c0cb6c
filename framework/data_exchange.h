#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "platform/control_id.h"

// One exchange between a built dialog's controls and the fields of its object: into the
// controls, or out of them with validation. A failed validation has shown its prompt and
// focused the control; it ends the exchange by throwing Failure, which UpdateData catches.
class CDataExchange {
public:
    struct Failure {};

    CDataExchange(QWidget* dialog, bool bSaveAndValidate);

    // Runs exchange over dialog; false when a validation failed (the dialog should stay open).
    static bool UpdateData(QWidget* dialog, bool bSaveAndValidate,
                           const std::function<void(CDataExchange&)>& exchange);

    // The control with id, remembered as the one a following validation refers to.
    QWidget* PrepareCtrl(platform::ControlId id);
    [[noreturn]] void Fail();
    QWidget* LastControl() const { return m_pLastControl; }

    const bool m_bSaveAndValidate;
    QWidget* const m_pDlgWnd;

private:
    QWidget* m_pLastControl = nullptr;
};

// Ties pControl to the control with id, the first time.
template <typename T>
void DDX_Control(CDataExchange& dx, platform::ControlId id, T*& pControl) {
    if (!pControl) pControl = qobject_cast<T*>(dx.PrepareCtrl(id));
}
// The index of the checked button of the radio group that starts with control id; -1 for none.
void DDX_Radio(CDataExchange& dx, platform::ControlId id, int& value);
void DDX_Check(CDataExchange& dx, platform::ControlId id, bool& value);
void DDX_Text(CDataExchange& dx, platform::ControlId id, std::string& value);
// A whole number; anything else shows the framework's prompt AFX_IDP_PARSE_INT.
void DDX_Text(CDataExchange& dx, platform::ControlId id, int& value);
// After the exchange of the same control: outside min..max shows AFX_IDP_PARSE_INT_RANGE.
// Filling the dialog, an edit too narrow for the longest number of the range is widened to
// fit it in its font (a template's dialog units are no measure of digits).
void DDV_MinMaxInt(CDataExchange& dx, int value, int min, int max);
