/*
 * Runs the cut settings page, moving values between its controls and public fields and keeping the
 * free-size edit in step with the size radio group. The exchange binds the control pointers that
 * the later handlers use, so each handler tests them for null. Clicks change only the edit's
 * state; the chosen size reaches m_nSize through the exchange.
 */
#include "document/cut_prop_page.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

#include "framework/data_exchange.h"
#include "framework/folder_dialog.h"
#include "res/resource.h"
#include "settings/cut_size_presets.h"

namespace {

// The lower bound keeps the document's cast to std::uint32_t from wrapping a negative number; the
// upper one still fits a 32-bit int.
constexpr int kMinFreeSize = 1;
constexpr int kMaxFreeSize = 1000000000;

}  // namespace

CCutPropPage::CCutPropPage() : CPropertyPage(IDD_CUTPROPPAGE) {
    setObjectName("CCutPropPage");
}

CCutPropPage::~CCutPropPage() = default;

void CCutPropPage::DoDataExchange(CDataExchange& dx) {
    DDX_Control(dx, IDC_BROWSE, m_btnBrowse);
    DDX_Control(dx, IDC_FREESIZE, m_editFreeSize);
    DDX_Radio(dx, IDC_EXT_000, m_nExtStart);
    DDX_Check(dx, IDC_LOGGING, m_bLogging);
    DDX_Radio(dx, IDC_SIZE_640K, m_nSize);
    DDX_Check(dx, IDC_TEXTCUTMODE, m_bTextCutMode);
    DDX_Text(dx, IDC_WRITEDIR, m_strCutWriteDir);
    // Checked whichever size is chosen, the edit enabled or not.
    DDX_Text(dx, IDC_FREESIZE, m_nFreeSize);
    // Must follow the DDX_Text of the same field, since it checks the value just read.
    DDV_MinMaxInt(dx, m_nFreeSize, kMinFreeSize, kMaxFreeSize);
    DDX_Check(dx, IDC_CUTSELECTONLY, m_bCutSelectOnly);
}

bool CCutPropPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (auto* pFirst = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_SIZE_640K))) {
        // idClicked comes only from user clicks, not from setChecked, so OnSetActive sets the
        // edit's state for the stored size.
        connect(pFirst->group(), &QButtonGroup::idClicked, this, [this](int nIndex) {
            if (nIndex == settings::kFreeSizeIndex) {
                OnSizeFree();
            } else {
                OnSizePreset();
            }
        });
    }
    if (m_btnBrowse) {
        connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
        m_btnBrowse->setEnabled(framework::CanBrowseForFolder());
    }
    return true;
}

bool CCutPropPage::OnSetActive() {
    if (m_editFreeSize) m_editFreeSize->setEnabled(m_nSize == settings::kFreeSizeIndex);
    return CPropertyPage::OnSetActive();
}

void CCutPropPage::OnSizePreset() {
    if (m_editFreeSize) m_editFreeSize->setEnabled(false);
}

void CCutPropPage::OnSizeFree() {
    if (m_editFreeSize) m_editFreeSize->setEnabled(true);
}

void CCutPropPage::OnBrowse() {
    framework::BrowseForFolder(qobject_cast<QLineEdit*>(GetDlgItem(IDC_WRITEDIR)),
                               IDS_BROWSE_TITLE);
}
