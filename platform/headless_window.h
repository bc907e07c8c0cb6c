#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/modal_window.h"

class CModalDialog;

// A modal window with no drawing: it keeps what the dialog sets and runs the modal loop that
// delivers posted commands in order on the thread that runs it. Front ends that draw derive
// from it and override the setters.
class CHeadlessWindow : public CModalWindow {
public:
    // Called on the dialog's thread after each delivered command has been handled. It may act
    // as the user would, e.g. dialog.OnCommand(IDCANCEL) for a pressed Cancel.
    using Observer =
        std::function<void(CHeadlessWindow& window, CModalDialog& dialog, unsigned id)>;

    // Attaches itself, calls OnInitDialog, delivers commands until EndDialog, detaches and
    // returns the EndDialog result. Commands posted before or after are dropped.
    int Run(CModalDialog& dialog, const Observer& observer = {});

    void SetCaption(const std::string& caption) override;
    void SetItemText(platform::ControlId id, const std::string& text) override;
    void SetProgressRange(platform::ControlId id, int lower, int upper) override;
    void SetProgressPos(platform::ControlId id, int pos) override;
    void PostCommand(unsigned id) override;
    void PostCommands(unsigned id, std::size_t count) override;
    void EndDialog(int result) override;

    // What the dialog has set, for observers and subclasses (dialog's thread only).
    const std::string& GetCaption() const { return m_caption; }
    std::string GetItemText(platform::ControlId id) const;
    std::pair<int, int> GetProgressRange(platform::ControlId id) const;
    int GetProgressPos(platform::ControlId id) const;

private:
    std::string m_caption;
    std::map<platform::ControlId, std::string> m_itemText;
    std::map<platform::ControlId, std::pair<int, int>> m_progressRange;
    std::map<platform::ControlId, int> m_progressPos;
    bool m_ended = false;
    int m_result = 0;

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<unsigned> m_queue;
    bool m_accepting = false;
};
