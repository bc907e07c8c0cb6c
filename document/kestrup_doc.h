#pragma once

#include <cstdint>

#include "framework/document.h"

// The program's one document. It reads the user's settings when it is made and writes them
// when it goes, once per run; in between they live here and in the engine's class-wide fields.
class CKestrupDoc : public CDocument {
public:
    CKestrupDoc();
    ~CKestrupDoc() override;

    // Index of the cut size preset, 0 to 4; 4 takes m_dwFreeSize.
    int m_nSize = 3;
    std::uint32_t m_dwFreeSize = 512000;
    bool m_bCutSelectOnly = false;
    bool m_bLogFileSave = false;

protected:
    void LoadSettings();
    void SaveSettings();
};
