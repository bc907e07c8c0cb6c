#pragma once

#include "framework/property_page.h"

// The options sheet's third page "詳細": what the window offers beyond the two original pages.
// A new row is a control in the page's template (res/), a field here with its exchange, a
// value in settings/stored_values.h, and the document's two lines that fill and take it back.
class CAdvancedPropPage : public CPropertyPage {
public:
    CAdvancedPropPage();
    ~CAdvancedPropPage() override;

    // Whether each cut also writes a checksum file beside its log.
    bool m_bChecksum = false;
    // Whether each cut also writes a join script beside its log.
    bool m_bJoinScript = false;
    // The names in the log file: 0 UTF-8, 1 CP932.
    int m_nLogEncoding = 0;
    // Pieces written at once, 0 to settings::kMaxJobs; 0 lets the program choose.
    int m_nJobs = 0;
    // When a run waits for the disk: 0 on removable media only, 1 always, 2 never.
    int m_nFlush = 0;
    // Recovery data for this percentage of each cut's blocks, 0 to 100; 0 writes none.
    int m_nRecoveryPercent = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
