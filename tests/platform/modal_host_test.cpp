/*
 * Checks how a modal run carries commands from a posting thread to a dialog, with no real window.
 * CountingDialog posts from a thread of its own and records what arrives, on which thread, and
 * when a window is attached or taken away. The headless host and window deliver the commands until
 * EndDialog and return the code given there. The last test swaps the host and then restores the
 * default.
 */
#include "platform/modal_host.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/headless_modal_host.h"
#include "platform/headless_window.h"
#include "platform/modal_dialog.h"
#include "res/resource.h"

namespace {

// Posts 101..100+count from its own thread once initialised, then IDOK; ends on IDOK.
class CountingDialog : public CModalDialog {
public:
    explicit CountingDialog(unsigned count) : m_count(count) {}
    ~CountingDialog() override {
        // Destroying a thread that is still joinable ends the program, so this covers a run that
        // stops without reaching the join in OnCommand.
        if (m_poster.joinable()) m_poster.join();
    }

    unsigned GetTemplateId() const override { return IDD_PROGRESS; }
    void AttachWindow(CModalWindow* window) override {
        m_window = window;
        m_attachments.push_back(window != nullptr);
    }
    bool OnInitDialog() override {
        m_window->SetCaption("caption");
        // The thread gets its own copy of the pointer, since AttachWindow changes the member. With
        // a count of 0 it posts only IDOK.
        CModalWindow* window = m_window;
        m_poster = std::thread([window, count = m_count] {
            for (unsigned i = 101; i <= 100 + count; ++i) window->PostCommand(i);
            window->PostCommand(IDOK);
        });
        return true;
    }
    void OnCommand(unsigned id) override {
        m_delivered.push_back(id);
        m_threads.push_back(std::this_thread::get_id());
        if (id == IDOK || id == IDCANCEL) {
            // The poster must be done before the window goes away with the run.
            if (m_poster.joinable()) m_poster.join();
            // The added 40 keeps the result apart from the command id, so a host that returned the
            // id itself would be caught.
            m_window->EndDialog(static_cast<int>(id) + 40);
        }
    }

    std::vector<unsigned> m_delivered;
    std::vector<std::thread::id> m_threads;
    std::vector<bool> m_attachments;

private:
    unsigned m_count;
    CModalWindow* m_window = nullptr;
    std::thread m_poster;
};

}  // namespace

TEST(HeadlessModalHost, DeliversPostsInOrderOnTheRunningThreadUntilEndDialog) {
    CHeadlessModalHost host;
    CountingDialog dialog(500);
    EXPECT_EQ(host.RunModal(dialog), IDOK + 40);
    ASSERT_EQ(dialog.m_delivered.size(), 501u);
    for (unsigned i = 0; i < 500; ++i) ASSERT_EQ(dialog.m_delivered[i], i + 101);
    EXPECT_EQ(dialog.m_delivered.back(), static_cast<unsigned>(IDOK));
    for (auto id : dialog.m_threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(dialog.m_attachments, (std::vector<bool>{true, false}));
}

TEST(HeadlessModalHost, ObserverSeesEachCommandAndCanActAsTheUser) {
    CHeadlessModalHost host;
    std::vector<unsigned> seen;
    std::string caption;
    host.SetObserver([&](CHeadlessWindow& window, CModalDialog& dialog, unsigned id) {
        seen.push_back(id);
        caption = window.GetCaption();
        // OnCommand joins the poster, so 103 to 105 and IDOK are already posted when the dialog
        // ends. The list of seen commands shows that they are dropped.
        if (id == 102) dialog.OnCommand(IDCANCEL);  // as if Cancel were pressed after the 2nd
    });
    CountingDialog dialog(5);
    EXPECT_EQ(host.RunModal(dialog), IDCANCEL + 40);
    EXPECT_EQ(seen, (std::vector<unsigned>{101, 102}));
    EXPECT_EQ(caption, "caption");
}

TEST(HeadlessWindow, PostsOutsideARunAreDropped) {
    CHeadlessWindow window;
    window.PostCommand(99);  // before the run
    CountingDialog first(0);
    EXPECT_EQ(window.Run(first), IDOK + 40);
    window.PostCommand(98);  // after the run
    CountingDialog second(1);
    EXPECT_EQ(window.Run(second), IDOK + 40);
    // A kept 98 would come first here.
    EXPECT_EQ(second.m_delivered, (std::vector<unsigned>{101, IDOK}));
}

TEST(ModalHost, DefaultsToHeadlessAndUsesAnInstalledHost) {
    struct RecordingHost : CModalHost {
        int RunModal(CModalDialog&) override { return ++runs; }
        int runs = 0;
    } recording;
    // The host is a local object, so it must be uninstalled before the test returns. It only
    // counts, leaving the dialog unused for the second run.
    platform::SetModalHost(&recording);
    CountingDialog dialog(0);
    EXPECT_EQ(platform::ModalHost().RunModal(dialog), 1);
    platform::SetModalHost(nullptr);
    EXPECT_EQ(platform::ModalHost().RunModal(dialog), IDOK + 40);
    EXPECT_EQ(recording.runs, 1);
}
