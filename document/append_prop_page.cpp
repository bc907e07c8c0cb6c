/*
 * Exchanges a folder and a log choice with the page's controls; a button opens a folder dialog.
 */
#include "document/append_prop_page.h"

#include <QLineEdit>
#include <QPushButton>

#include "framework/data_exchange.h"
#include "framework/folder_dialog.h"
#include "res/resource.h"

CAppendPropPage::CAppendPropPage() : CPropertyPage(IDD_APPENDPROPPAGE) {
    setObjectName("CAppendPropPage");
}

CAppendPropPage::~CAppendPropPage() = default;

void CAppendPropPage::DoDataExchange(CDataExchange& dx) {
    DDX_Control(dx, IDC_BROWSE, m_btnBrowse);
    DDX_Text(dx, IDC_WRITEDIR, m_strAppendWriteDir);
    DDX_Check(dx, IDC_LOGFILESAVE, m_bLogFileSave);
}

bool CAppendPropPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The pointer is bound only in DoDataExchange, so the base set-up runs before this test.
    if (m_btnBrowse) {
        connect(m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
        m_btnBrowse->setEnabled(framework::CanBrowseForFolder());
    }
    return true;
}

void CAppendPropPage::OnBrowse() {
    // The dialog gets the edit control, not m_strAppendWriteDir, which changes only at an
    // exchange.
    framework::BrowseForFolder(qobject_cast<QLineEdit*>(GetDlgItem(IDC_WRITEDIR)),
                               IDS_BROWSE_TITLE);
}
