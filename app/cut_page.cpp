#include "app/cut_page.h"

#include "app/page_host.h"
#include "document/document_window.h"
#include "document/kestrup_doc.h"
#include "engine/archive/path_rules.h"
#include "framework/dialog_builder.h"
#include "framework/frame_wnd.h"
#include "res/dialog_template.h"
#include "res/resource.h"

CCutPage::CCutPage() = default;

CCutPage::~CCutPage() = default;

void CCutPage::OnInitDialog() {
    CDialogBuilder builder(*res::FindDialogTemplate(IDD_CUTPAGE));
    // The page's own control object takes the template control's place.
    builder.SetControlFactory(
        [this](const res::DialogControl& control, QWidget* pParent) -> QWidget* {
            if (control.id != IDC_FILELIST) return nullptr;
            m_ctrlFileList.setParent(pParent);
            return &m_ctrlFileList;
        });
    builder.Build(this);
    m_ctrlFileList.Initialize();

    m_ctrlFileList.SetDropHandler([this](const std::string& strPath) {
        CPageHost* pHost = CPageHost::Of(this);
        CKestrupDoc* pDoc = pHost ? pHost->PageDocument() : nullptr;
        if (!pDoc) return;
        // A log file names a set to join, not a file to cut: it opens on the Join page, shown
        // then, as at a start with it.
        if (!engine::HasLogExtension(strPath)) {
            pDoc->AddCutFile(strPath);
        } else if (pDoc->OpenLogFile(strPath) && pDoc->GetWindow()) {
            pDoc->GetWindow()->SetActivePage(1);
        }
    });
    // The menus carry the window's shared commands, enabled by the document's rules.
    m_ctrlFileList.SetPopupMenuHandler([this](unsigned nMenuId, const QPoint& ptScreen) {
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(window())) {
            pFrame->TrackPopupMenu(nMenuId, ptScreen);
        }
    });
}

bool CCutPage::OnSetActive() {
    // The page sits in the frame from the moment the view makes it, so the frame hears the
    // page even while it is still being created.
    if (CPageHost* pHost = CPageHost::Of(this)) pHost->ShowPage(0);
    return true;
}
