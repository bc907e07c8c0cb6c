#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <functional>

#include "platform/control_id.h"
#include "res/dialog_template.h"

class QWidget;

// Builds a dialog or a page from a template in dialog units: each control at its place, sized by
// the base units of the template's font, named after its id (objectName "IDC_FREESIZE"), radio
// buttons grouped from the group-start flags, a static's mnemonic leading to the next control.
class CDialogBuilder {
public:
    // Makes the widget of a control the program replaces with its own class; nullptr leaves the
    // control to the builder.
    using ControlFactory = std::function<QWidget*(const res::DialogControl&, QWidget* parent)>;

    explicit CDialogBuilder(const res::DialogTemplate& dialogTemplate);

    // The template's face at its size; "IPAPGothic" stands in when the face is missing, then
    // the system font.
    const QFont& Font() const { return m_font; }
    // Average character width and character height of that font, in pixels.
    QSize BaseUnits() const { return m_baseUnits; }
    QRect MapDialogRect(int x, int y, int cx, int cy) const;

    void SetControlFactory(ControlFactory factory) { m_factory = std::move(factory); }

    // Creates the controls in template order (which is the tab order) as children of target,
    // sets target's font, fixed size and caption, and for a window its title bar buttons.
    void Build(QWidget* target) const;

    // The control with the given id in a built dialog, or nullptr.
    static QWidget* GetDlgItem(const QWidget* dialog, platform::ControlId id);

private:
    QWidget* CreateControl(const res::DialogControl& control, QWidget* parent) const;

    const res::DialogTemplate& m_template;
    QFont m_font;
    QSize m_baseUnits;
    ControlFactory m_factory;
};
