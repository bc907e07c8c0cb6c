/*
 * Runs a dialog as a blocking loop over a queue of command ids and records what the dialog sets.
 * The queue and the accepting flag are shared with posting threads under one mutex; the recorded
 * values, the end flag and the result have no lock and belong to the thread inside Run.
 */
#include "platform/headless_window.h"

#include "platform/modal_dialog.h"

int CHeadlessWindow::Run(CModalDialog& dialog, const Observer& observer) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        // Opened before OnInitDialog, so that commands posted from there are queued.
        m_accepting = true;
    }
    m_ended = false;
    m_result = 0;
    dialog.AttachWindow(this);
    dialog.OnInitDialog();
    // Tested only between commands: EndDialog during OnInitDialog skips the loop, and commands
    // still queued when a handler ends the dialog are discarded.
    while (!m_ended) {
        unsigned id;
        {
            std::unique_lock lock(m_mutex);
            m_posted.wait(lock, [this] { return !m_queue.empty(); });
            id = m_queue.front();
            m_queue.pop_front();
        }
        // Called without the lock, since a handler that posts takes the same mutex.
        dialog.OnCommand(id);
        if (observer) observer(*this, dialog, id);
    }
    {
        std::lock_guard lock(m_mutex);
        m_accepting = false;
        m_queue.clear();
    }
    dialog.AttachWindow(nullptr);
    return m_result;
}

void CHeadlessWindow::SetCaption(const std::string& caption) {
    m_caption = caption;
}

void CHeadlessWindow::SetItemText(platform::ControlId id, const std::string& text) {
    m_itemText[id] = text;
}

void CHeadlessWindow::SetProgressRange(platform::ControlId id, int lower, int upper) {
    m_progressRange[id] = {lower, upper};
}

void CHeadlessWindow::SetProgressPos(platform::ControlId id, int pos) {
    m_progressPos[id] = pos;
}

void CHeadlessWindow::PostCommand(unsigned id) {
    std::lock_guard lock(m_mutex);
    if (!m_accepting) return;
    m_queue.push_back(id);
    // Notified under the lock: the loop cannot wake, end and let the window go while the
    // poster still touches it.
    m_posted.notify_one();
}

void CHeadlessWindow::PostCommands(unsigned id, std::size_t count) {
    std::lock_guard lock(m_mutex);
    if (!m_accepting || count == 0) return;
    m_queue.insert(m_queue.end(), count, id);
    // One wake-up is enough for the batch: the loop checks the queue before it sleeps, so it
    // drains all count entries.
    m_posted.notify_one();
}

void CHeadlessWindow::EndDialog(int result) {
    m_result = result;
    m_ended = true;
}

std::string CHeadlessWindow::GetItemText(platform::ControlId id) const {
    const auto it = m_itemText.find(id);
    return it == m_itemText.end() ? std::string() : it->second;
}

std::pair<int, int> CHeadlessWindow::GetProgressRange(platform::ControlId id) const {
    const auto it = m_progressRange.find(id);
    return it == m_progressRange.end() ? std::pair<int, int>() : it->second;
}

int CHeadlessWindow::GetProgressPos(platform::ControlId id) const {
    const auto it = m_progressPos.find(id);
    return it == m_progressPos.end() ? 0 : it->second;
}
