#pragma once

#include <QWidget>

#include "platform/control_id.h"

class CDataExchange;

// One page of a property sheet, built from its dialog template. The sheet builds every page
// when it opens, fills a page's controls the first time the page is shown (OnInitDialog), and
// takes the controls' values back into the fields when the user leaves the page or closes
// the sheet with OK on it (OnKillActive); a failed validation keeps the user on the page.
class CPropertyPage : public QWidget {
public:
    explicit CPropertyPage(unsigned nIDTemplate);
    ~CPropertyPage() override;

    unsigned GetTemplateId() const { return m_nIDTemplate; }
    // The template's caption: the label of the page's tab.
    QString GetCaption() const;
    // Builds the controls from the template; done once, by the sheet.
    void Create(QWidget* pParent);

    // Fills the controls from the fields; returns true.
    virtual bool OnInitDialog();
    // The page is about to be shown; false keeps the sheet on the page it was on.
    virtual bool OnSetActive();
    // The page is about to be left or the sheet closed with OK: false when a value is invalid.
    virtual bool OnKillActive();

    // Runs DoDataExchange into the controls, or out of them with validation.
    bool UpdateData(bool bSaveAndValidate);
    QWidget* GetDlgItem(platform::ControlId id) const;

protected:
    virtual void DoDataExchange(CDataExchange& dx);

private:
    friend class CPropertySheet;
    void Initialize();

    unsigned m_nIDTemplate;
    bool m_bInitialized = false;
};
