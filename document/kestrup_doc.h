#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "engine/cut_file.h"
#include "framework/document.h"
#include "settings/stored_values.h"

class CArchive;
class CCmdUI;
class CFileListCtrl;
class CKestrupView;
class QWidget;

// The program's one document. It owns the cut list, one job per file to cut in the order the
// files were added, and keeps the Cut page's list in step with it. It reads the user's
// settings when it is made and writes them when it goes, once per run; in between they live
// here and in the engine's class-wide fields.
class CKestrupDoc : public CDocument {
public:
    // The files the user chose to add, in the dialog's order; empty when cancelled.
    using ChooseFiles = std::function<std::list<std::string>(QWidget* pParent)>;

    CKestrupDoc();
    ~CKestrupDoc() override;

    // The document's view, which leads to the pages' controls; nullptr before it is made.
    CKestrupView* GetView() const;

    // Refuses a path already in the list (61257) and a file that cannot be read (61248); a
    // file the job cannot map has its row taken back.
    void AddCutFile(const std::string& strPath);
    // Removes the job of strPath, if any, and the row of that exact path.
    void RemoveCutFile(const std::string& strPath);

    // The document is never read from or written to a file.
    void Serialize(CArchive& ar);
    // Deletes every job; the list's rows stay until the window goes.
    void DeleteContents();

    std::list<std::unique_ptr<CCutFile>> m_CutList;

    // Index of the cut size preset, 0 to 4; 4 takes m_dwFreeSize.
    int m_nSize = settings::kSize.Default();
    std::uint32_t m_dwFreeSize = settings::kFreeSize.Default();
    bool m_bCutSelectOnly = settings::kCutSelectOnly.Default();
    bool m_bLogFileSave = settings::kLogFileSave.Default();

    // How ID_CUT_ADD asks for the files; the system's file dialog unless replaced.
    ChooseFiles m_fnChooseCutFiles;

protected:
    void LoadSettings();
    void SaveSettings();
    // Sets the engine's cut size from m_nSize by the preset table; where it has no size, the
    // cut size stays.
    void ApplyCutSize();

    void OnCut();
    void OnUpdateCut(CCmdUI& cmdUI);
    void OnCutAdd();
    void OnUpdateCutAdd(CCmdUI& cmdUI);
    void OnCutDelete();
    void OnUpdateCutDelete(CCmdUI& cmdUI);
    void OnCutDeleteAll();
    void OnUpdateCutDeleteAll(CCmdUI& cmdUI);
    // The options sheet, on the page of the shown main page; its values are taken back only
    // after OK.
    void OnOptions();

    const MessageMap* GetMessageMap() const override;
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;

private:
    static std::list<std::string> ShowFileDialog(QWidget* pParent);

    // The Cut page's list; nullptr without a view.
    CFileListCtrl* GetFileList() const;
    // The page the main frame shows: 0 the Cut page, 1 the Join page, -1 for none.
    int GetActivePage() const;
    bool IsCutPageShown() const { return GetActivePage() == 0; }
    bool HasSelection() const;
};
