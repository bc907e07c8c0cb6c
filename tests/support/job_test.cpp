/*
 * Installs the headless host with an observer that notes progress and closing texts as commands
 * arrive.
 */
#include "tests/support/job_test.h"

#include "platform/modal_host.h"
#include "res/resource.h"

namespace test_support {

void JobTest::SetUp() {
    m_host.SetObserver([this](CHeadlessWindow& window, CModalDialog& dialog, unsigned id) {
        if (id == ID_PROGRESS_STEP) m_positions.push_back(window.GetProgressPos(IDC_PROGRESS));
        if (id == IDOK) {
            ++m_closed;
            m_shownText = window.GetItemText(IDC_PROGRESS_TEXT);
            m_shownCaption = window.GetCaption();
        }
        // Runs last, so the hook already sees what this command recorded.
        if (m_onCommand) m_onCommand(dialog, id);
    });
    platform::SetModalHost(&m_host);
}

void JobTest::TearDown() {
    // Uninstalled here, before m_host is destroyed with the fixture.
    platform::SetModalHost(nullptr);
}

}  // namespace test_support
