#pragma once

#include <string>

#include "framework/property_page.h"

class QPushButton;

// The options sheet's page "結合": the join folder and whether edits go back to log files.
class CAppendPropPage : public CPropertyPage {
public:
    CAppendPropPage();
    ~CAppendPropPage() override;

    bool OnInitDialog() override;

    QPushButton* m_btnBrowse = nullptr;
    std::string m_strAppendWriteDir;
    bool m_bLogFileSave = false;

protected:
    void DoDataExchange(CDataExchange& dx) override;

    void OnBrowse();
};
