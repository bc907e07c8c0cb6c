/*
 * Builds a page's controls from its dialog template and moves values between those controls and
 * the page's fields. Both directions run through UpdateData, which hands DoDataExchange to the
 * exchange object: with false when the page is initialised, with true when it is left. Create has
 * to run before Initialize, as the exchange needs the controls to exist.
 */
#include "framework/property_page.h"

#include "framework/data_exchange.h"
#include "framework/dialog_builder.h"
#include "framework/qt_text.h"
#include "res/dialog_template.h"

CPropertyPage::CPropertyPage(unsigned nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

CPropertyPage::~CPropertyPage() = default;

QString CPropertyPage::GetCaption() const {
    const res::DialogTemplate* pTemplate = res::FindDialogTemplate(m_nIDTemplate);
    return pTemplate ? framework::Utf8(pTemplate->caption) : QString();
}

void CPropertyPage::Create(QWidget* pParent) {
    setParent(pParent);
    if (const res::DialogTemplate* pTemplate = res::FindDialogTemplate(m_nIDTemplate)) {
        CDialogBuilder(*pTemplate).Build(this);
    }
}

void CPropertyPage::Initialize() {
    // Coming back to the page skips OnInitDialog, so what the user typed is not overwritten from
    // the fields.
    if (m_bInitialized) return;
    m_bInitialized = true;
    OnInitDialog();
}

bool CPropertyPage::OnInitDialog() {
    UpdateData(false);
    return true;
}

bool CPropertyPage::OnSetActive() {
    return true;
}

bool CPropertyPage::OnKillActive() {
    return UpdateData(true);
}

bool CPropertyPage::UpdateData(bool bSaveAndValidate) {
    return CDataExchange::UpdateData(this, bSaveAndValidate,
                                     [this](CDataExchange& dx) { DoDataExchange(dx); });
}

QWidget* CPropertyPage::GetDlgItem(platform::ControlId id) const {
    return CDialogBuilder::GetDlgItem(this, id);
}

void CPropertyPage::DoDataExchange(CDataExchange& /*dx*/) {}
