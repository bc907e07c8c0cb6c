/*
 * Ties each option field to its control in one exchange routine, which also limits the two typed
 * numbers.
 */
#include "document/advanced_prop_page.h"

#include "framework/data_exchange.h"
#include "res/resource.h"
#include "settings/stored_values.h"

CAdvancedPropPage::CAdvancedPropPage() : CPropertyPage(IDD_ADVANCEDPROPPAGE) {
    setObjectName("CAdvancedPropPage");
}

CAdvancedPropPage::~CAdvancedPropPage() = default;

void CAdvancedPropPage::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, IDC_CHECKSUM, m_bChecksum);
    DDX_Check(dx, IDC_JOIN_SCRIPT, m_bJoinScript);
    DDX_Radio(dx, IDC_LOGENC_UTF8, m_nLogEncoding);
    DDX_Text(dx, IDC_JOBS, m_nJobs);
    // The range check comes right after its field's exchange, so it judges the number just
    // transferred, not an older one.
    DDV_MinMaxInt(dx, m_nJobs, 0, settings::kMaxJobs);
    DDX_Radio(dx, IDC_FLUSH_AUTO, m_nFlush);
    DDX_Text(dx, IDC_RECOVERY, m_nRecoveryPercent);
    DDV_MinMaxInt(dx, m_nRecoveryPercent, 0, settings::kMaxRecoveryPercent);
}
