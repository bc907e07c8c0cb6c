#include "app/append_page.h"

#include "app/main_frame.h"
#include "framework/dialog_builder.h"
#include "res/dialog_template.h"
#include "res/resource.h"

CAppendPage::CAppendPage() {
    m_ctrlFileTree.setHeaderHidden(true);
}

CAppendPage::~CAppendPage() = default;

void CAppendPage::OnInitDialog() {
    CDialogBuilder builder(*res::FindDialogTemplate(IDD_APPENDPAGE));
    // The page's own control object takes the template control's place.
    builder.SetControlFactory(
        [this](const res::DialogControl& control, QWidget* pParent) -> QWidget* {
            if (control.id != IDC_FILETREE) return nullptr;
            m_ctrlFileTree.setParent(pParent);
            return &m_ctrlFileTree;
        });
    builder.Build(this);
}

bool CAppendPage::OnSetActive() {
    if (auto* pFrame = dynamic_cast<CMainFrame*>(window())) pFrame->SwitchPage(1, false, true);
    return true;
}
