/*
 * Runs a modal dialog around pages that the caller owns. DoModal builds the tabs and buttons from
 * the pages added so far, activates the start page and then begins to listen for tab changes. A
 * tab change is first undone, then the page being left validates, and Activate brings the new one
 * forward. So m_nActive names the last page that accepted activation, not the tab just clicked. OK
 * goes through the same validation; cancelling skips it.
 */
#include "framework/property_sheet.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/center_window.h"
#include "framework/dialog_builder.h"
#include "framework/property_page.h"
#include "framework/qt_text.h"
#include "res/dialog_template.h"
#include "res/resource.h"

namespace {

// The sheet's margins and its buttons in dialog units, as the system's sheets have them.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

}  // namespace

CPropertySheet::CPropertySheet(platform::StringId nIDCaption, QWidget* pParentWnd, int iSelectPage)
    : QDialog(pParentWnd), m_nStartPage(iSelectPage) {
    setObjectName("PropertySheet");
    setWindowTitle(framework::LoadText(nIDCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

CPropertySheet::~CPropertySheet() {
    // The pages are the caller's: out of the tabs before the tabs delete their children,
    // unheard, as taking them out changes the tab.
    if (m_pTabs) m_pTabs->disconnect(this);
    for (CPropertyPage* pPage : m_pages) pPage->setParent(nullptr);
}

// Only stores the pointer. The tabs are made in DoModal, so a page added after that gets none.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    m_pages.push_back(pPage);
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return m_nActive >= 0 ? m_pages[static_cast<std::size_t>(m_nActive)] : nullptr;
}

int CPropertySheet::DoModal() {
    Build();
    if (!m_pages.empty()) {
        const auto count = static_cast<int>(m_pages.size());
        Activate(m_nStartPage >= 0 && m_nStartPage < count ? m_nStartPage : 0);
    }
    // Connected after the first Activate, because QTabWidget already emits currentChanged when the
    // first tab is added.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int nPage) { OnTabChanged(nPage); });
    return exec();
}

void CPropertySheet::Build() {
    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName("AFX_IDC_TAB_CONTROL");
    m_pTabs->setAccessibleName(windowTitle());
    for (CPropertyPage* pPage : m_pages) {
        pPage->Create(m_pTabs);
        m_pTabs->addTab(pPage, pPage->GetCaption());
    }

    auto* pButtons = new QDialogButtonBox(this);
    QPushButton* pOk = pButtons->addButton("OK", QDialogButtonBox::AcceptRole);
    pOk->setObjectName("IDOK");
    pOk->setDefault(true);
    QPushButton* pCancel = pButtons->addButton(
        QCoreApplication::translate("CPropertySheet", "ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    pCancel->setObjectName("IDCANCEL");
    connect(pButtons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CPropertySheet::reject);

    auto* pLayout = new QVBoxLayout(this);
    // The window follows its size hint, and the tab widget's hint covers its largest page, so
    // switching tabs does not resize the sheet.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addWidget(m_pTabs);
    pLayout->addWidget(pButtons);
    if (m_pages.empty()) return;

    // The tabs and buttons in the pages' dialog font, measured in its dialog units.
    setFont(m_pages.front()->font());
    if (const res::DialogTemplate* pTemplate =
            res::FindDialogTemplate(m_pages.front()->GetTemplateId())) {
        const CDialogBuilder builder(*pTemplate);
        // One call maps both measures: the rectangle's position gives the margins, its size the
        // smallest button size. Horizontal and vertical units differ, so 7 across and 7 down can
        // be different pixel counts.
        const QRect units = builder.MapDialogRect(kMargin, kMargin, kButtonWidth, kButtonHeight);
        pLayout->setContentsMargins(units.x(), units.y(), units.x(), units.y());
        pLayout->setSpacing(units.y());
        for (QPushButton* pButton : {pOk, pCancel}) pButton->setMinimumSize(units.size());
    }
}

// With page 0 active, a click on tab 2 arrives as nPage 2 with Qt already showing it. The tab goes
// back to 0, page 0 validates, and only if it passes does Activate(2) run.
void CPropertySheet::OnTabChanged(int nPage) {
    if (nPage == m_nActive) return;
    // The page being left stays in front while it checks its values and asks.
    {
        const QSignalBlocker blocker(m_pTabs);
        m_pTabs->setCurrentIndex(m_nActive);
    }
    if (CPropertyPage* pPage = GetActivePage(); pPage && !pPage->OnKillActive()) return;
    Activate(nPage);
}

bool CPropertySheet::Activate(int nPage) {
    CPropertyPage* pPage = m_pages[static_cast<std::size_t>(nPage)];
    // Filled before OnSetActive, so an override there finds the controls holding their values.
    pPage->Initialize();
    if (!pPage->OnSetActive()) return false;
    // m_nActive still names the old page here; an unblocked signal would enter OnTabChanged and
    // validate that page again.
    const QSignalBlocker blocker(m_pTabs);
    m_pTabs->setCurrentIndex(nPage);
    m_nActive = nPage;
    return true;
}

void CPropertySheet::accept() {
    if (CPropertyPage* pPage = GetActivePage(); pPage && !pPage->OnKillActive()) return;
    done(IDOK);
}

void CPropertySheet::reject() {
    done(IDCANCEL);
}

void CPropertySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; centring then would undo the user's placement.
    if (!event->spontaneous()) framework::CenterWindow(this, parentWidget());
}
