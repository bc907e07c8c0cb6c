#pragma once

#include <QDialog>
#include <vector>

#include "platform/prompt.h"

class CPropertyPage;
class QTabWidget;

// A modal sheet of tabbed pages with OK and ｷｬﾝｾﾙ, centred on its owner. The pages belong to
// the caller and must outlive the sheet; the sheet gives them back when it goes.
class CPropertySheet : public QDialog {
public:
    // nIDCaption is a string-table id; iSelectPage the page shown first (an index that names
    // no page shows the first).
    CPropertySheet(platform::StringId nIDCaption, QWidget* pParentWnd, int iSelectPage);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage);
    // IDOK when closed with OK, IDCANCEL for ｷｬﾝｾﾙ, Esc or the close box.
    int DoModal();
    int GetActiveIndex() const { return m_nActive; }
    CPropertyPage* GetActivePage() const;

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void OnTabChanged(int nPage);
    // Shows page nPage; false when it refused.
    bool Activate(int nPage);

    std::vector<CPropertyPage*> m_pages;
    QTabWidget* m_pTabs = nullptr;
    int m_nStartPage = 0;
    int m_nActive = -1;
};
