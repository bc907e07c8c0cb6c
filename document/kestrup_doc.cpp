#include "document/kestrup_doc.h"

#include "document/settings.h"

CKestrupDoc::CKestrupDoc() {
    LoadSettings();
}

CKestrupDoc::~CKestrupDoc() {
    SaveSettings();
}

void CKestrupDoc::LoadSettings() {
    CSettings::Load(m_nSize, m_dwFreeSize, m_bCutSelectOnly, m_bLogFileSave);
}

void CKestrupDoc::SaveSettings() {
    CSettings::Save(m_nSize, m_dwFreeSize, m_bCutSelectOnly, m_bLogFileSave);
}
