/*
 * Fills the join page from its dialog template around a tree control the page owns, then gives
 * that tree callbacks into the document and the frame. The callbacks look up the host and the
 * window at each call, so the page keeps no pointer to either.
 */
#include "app/append_page.h"

#include "app/page_host.h"
#include "document/kestrup_doc.h"
#include "framework/dialog_builder.h"
#include "framework/frame_wnd.h"
#include "res/dialog_template.h"
#include "res/resource.h"

CAppendPage::CAppendPage() = default;

CAppendPage::~CAppendPage() = default;

void CAppendPage::OnInitDialog() {
    CDialogBuilder builder(*res::FindDialogTemplate(IDD_APPENDPAGE));
    // The page's own control object takes the template control's place.
    builder.SetControlFactory(
        [this](const res::DialogControl& control, QWidget* pParent) -> QWidget* {
            if (control.id != IDC_FILETREE) return nullptr;
            // The tree is a member, destroyed before the page's QWidget base, so it has left its
            // parent before Qt deletes the children.
            m_ctrlFileTree.setParent(pParent);
            return &m_ctrlFileTree;
        });
    builder.Build(this);
    m_ctrlFileTree.Initialize();

    m_ctrlFileTree.SetDocumentFinder([this]() -> CKestrupDoc* {
        CPageHost* pHost = CPageHost::Of(this);
        return pHost ? pHost->PageDocument() : nullptr;
    });
    // The menus carry the window's shared commands, enabled by the document's rules.
    m_ctrlFileTree.SetPopupMenuHandler([this](unsigned nMenuId, const QPoint& ptScreen) {
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(window())) {
            pFrame->TrackPopupMenu(nMenuId, ptScreen);
        }
    });
}

bool CAppendPage::OnSetActive() {
    // 1 is this page's index in the sheet, which adds it second.
    if (CPageHost* pHost = CPageHost::Of(this)) pHost->ShowPage(1);
    return true;
}
