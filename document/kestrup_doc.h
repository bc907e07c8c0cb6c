#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "document/list_actions.h"
#include "engine/jobs/append_file.h"
#include "engine/jobs/cut_file.h"
#include "engine/jobs/join_list.h"
#include "framework/desktop_notifier.h"
#include "framework/document.h"
#include "settings/stored_values.h"

class CCmdUI;
class CDocumentWindow;
class CFileListPort;
class CFileTreePort;
class QWidget;

// The program's one document. It owns the cut list, one job per file to cut in the order the
// files were added, and the join list, one job per join target in the order the targets were
// added, and keeps the Cut page's list and the Join page's tree in step with them. It acts on
// the tree's selection by its position, never by its text: names of targets and pieces repeat.
// It drives the list and the tree through their ports, found through its view's window side,
// and hears what the user did to them as their CListActions.
// It reads the user's settings when it is made and writes them when it goes, once per run; in
// between they live here, and each job holds the values it runs with.
class CKestrupDoc : public CDocument, public CListActions {
public:
    // The files the user chose to add, in the dialog's order; empty when cancelled.
    using ChooseFiles = std::function<std::list<std::string>(QWidget* pParent)>;

    CKestrupDoc();
    ~CKestrupDoc() override;

    // The window side of the document's view; nullptr before it is made.
    CDocumentWindow* GetWindow() const;

    // The files named when the program starts, in order: a log file to the join list and the
    // Join page shown, any other file to the cut list and the Cut page shown.
    bool OnNewDocument() override;

    // Refuses a path already in the list (IDP_ALREADY_ADDED) and a file that cannot be read
    // (IDP_CANNOT_OPEN); a file the job cannot map has its row taken back.
    void AddCutFile(const std::string& strPath) override;
    // Removes the job of strPath, if any, and the row of that exact path.
    void RemoveCutFile(const std::string& strPath);

    // Adds the target a log file stores, at the end. Refuses a file that cannot be opened
    // (IDP_CANNOT_OPEN_LOG) and a target whose name is in the list (IDP_ALREADY_ADDED). False only
    // when the file is no readable log file, reported with its path: the rest of the same choice is
    // not opened.
    bool OpenLogFile(const std::string& strPath) override;
    // Each numbered piece's whole set of its folder (movie.000 upward, as kestrup-cli join
    // movie.003 gathers it) as a target named after the set; a set named twice comes once.
    // A set with a number missing, or without its first piece, is refused with its message;
    // a target whose name is in the list, with IDP_ALREADY_ADDED.
    void OpenPieceSets(const std::vector<std::string>& paths) override;
    // strPath as a piece after the selected piece, or at the end of the selected target; the
    // tree follows. Nothing when nothing is selected.
    void InsertPiece(const std::string& strPath) override;
    // Removes the selected target, written back first when "LogFileSave" is on, or the selected
    // piece, and its target with it when it was the only one; the tree follows.
    void RemoveAppendItem() override;
    // Names the nTarget-th target strNewName, once its tree item shows that name.
    void RenameAppendTarget(const std::string& strNewName, int nTarget) override;

    // Deletes every job, writing the join targets back first when "LogFileSave" is on; the
    // list's rows and the tree's items stay until the window goes.
    void DeleteContents();

    std::list<std::unique_ptr<CCutFile>> m_CutList;
    CJoinList m_AppendList;

    // Index of the cut size preset, 0 to 4; 4 takes m_dwFreeSize.
    int m_nSize = settings::kSize.Default();
    std::uint32_t m_dwFreeSize = settings::kFreeSize.Default();
    bool m_bCutSelectOnly = settings::kCutSelectOnly.Default();
    bool m_bLogFileSave = settings::kLogFileSave.Default();
    // What each job is given when it is made and after the options sheet's OK.
    CutSettings m_cutSettings;
    JoinSettings m_joinSettings;

    // How ID_CUT_ADD, ID_APPEND_OPENLOG and ID_APPEND_ADD ask for the files; the system's
    // file dialog unless replaced.
    // Where the end of a long job is told while the user is away: the desktop's notification
    // service; after how long a job is worth it; and whether the user is away (by default: no
    // window of the program is active).
    CDesktopNotifier m_notifier;
    std::chrono::milliseconds m_notifyAfter{5000};
    std::function<bool()> m_fnUserAway;

    ChooseFiles m_fnChooseCutFiles;
    ChooseFiles m_fnChooseLogFiles;
    ChooseFiles m_fnChoosePieceFiles;

protected:
    void LoadSettings();
    void SaveSettings();
    // After the options sheet's OK: the cut size from m_nSize by the preset table (where it
    // has no size, the cut size stays), and the settings to every job.
    void ApplySettings();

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

    void OnAppend();
    void OnUpdateAppend(CCmdUI& cmdUI);
    void OnAppendNew();
    void OnUpdateAppendNew(CCmdUI& cmdUI);
    void OnAppendOpenLog();
    void OnUpdateAppendOpenLog(CCmdUI& cmdUI);
    void OnAppendAdd();
    void OnUpdateAppendAdd(CCmdUI& cmdUI);
    void OnAppendDelete();
    void OnUpdateAppendDelete(CCmdUI& cmdUI);
    void OnAppendRename();
    void OnUpdateAppendRename(CCmdUI& cmdUI);
    void OnAppendSort();
    void OnUpdateAppendSort(CCmdUI& cmdUI);

    const MessageMap* GetMessageMap() const override;
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;

private:
    static std::list<std::string> ShowFileDialog(QWidget* pParent, platform::StringId nTitleId,
                                                 const char* pszLabel, const char* pszPattern);
    std::list<std::string> AskForFiles(const ChooseFiles& fnChoose) const;
    // Adds a target at the end unless its name is in the list (IDP_ALREADY_ADDED).
    void AddTarget(std::unique_ptr<CAppendFile> pJob);
    // Each set gathered and added as a target named after it, or refused with its message.
    void OpenSets(std::vector<CPieceSet> sets);
    // One target's run, checked against the checksum file beside its log when there is one: a
    // joined file that does not match is kept and named in a warning. True on a mismatch.
    bool AppendChecked(CAppendFile& job);
    // A job that ran from start until now ended as end: told by a desktop notification when it
    // took at least m_notifyAfter and the user is away.
    void NotifyEnd(platform::StringId nWhatId, const std::string& strName, RunEnd end,
                   bool bMismatch, std::chrono::steady_clock::time_point start);

    // The Cut page's list and the Join page's tree; nullptr without a view.
    CFileListPort* GetFileList() const;
    CFileTreePort* GetFileTree() const;
    // The page the main frame shows: 0 the Cut page, 1 the Join page, -1 for none.
    int GetActivePage() const;
    bool IsCutPageShown() const { return GetActivePage() == 0; }
    bool IsAppendPageShown() const { return GetActivePage() == 1; }
    // The tree's selected text; empty when nothing is selected.
    std::string GetSelectedText() const;
    bool HasSelection() const;
};
