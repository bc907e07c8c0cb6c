#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless_modal_host.h"
#include "tests/support/temp_dir.h"

class CModalDialog;

namespace test_support {

// A fixture for jobs that run behind the progress dialog: a fresh folder, and the headless host
// installed for the test, recording what the dialog showed.
class JobTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir m_dir;
    CHeadlessModalHost m_host;
    // The bar's position after each step.
    std::vector<int> m_positions;
    // Dialogs closed, and the text and caption shown when the last one closed.
    int m_closed = 0;
    std::string m_shownText;
    std::string m_shownCaption;
    // Runs after each delivered command, on the dialog's thread, to act as the user would.
    std::function<void(CModalDialog&, unsigned)> m_onCommand;
};

}  // namespace test_support
