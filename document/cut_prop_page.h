#pragma once

#include <string>

#include "framework/property_page.h"

class QLineEdit;
class QPushButton;

// The options sheet's page "分割": the cut settings. The document fills the fields before the
// sheet opens and takes them back after OK.
class CCutPropPage : public CPropertyPage {
public:
    CCutPropPage();
    ~CCutPropPage() override;

    bool OnInitDialog() override;
    // The free-size edit is enabled exactly while Free is the chosen size.
    bool OnSetActive() override;

    QPushButton* m_btnBrowse = nullptr;
    QLineEdit* m_editFreeSize = nullptr;
    // 0 for pieces from .000, 1 from .001, -1 when neither is checked.
    int m_nExtStart = -1;
    bool m_bLogging = false;
    // The checked size in template order, the preset table's index; -1 when none is checked.
    int m_nSize = -1;
    bool m_bTextCutMode = false;
    std::string m_strCutWriteDir;
    // Accepted from 1 to 1000000000 only.
    int m_nFreeSize = 0;
    bool m_bCutSelectOnly = false;

protected:
    void DoDataExchange(CDataExchange& dx) override;

    void OnSizePreset();
    void OnSizeFree();
    void OnBrowse();
};
