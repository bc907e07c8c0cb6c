#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

namespace cli_test {

// The profile folder (XDG_CONFIG_HOME) of the processes started in dir.
std::string ConfigHome(const test_support::TempDir& dir);

// kestrup-cli started with its output in files of the test's folder and its profile under the
// test's folder too. Standard input is /dev/null (no terminal), or with onTerminal a
// pseudo-terminal the test types into.
class CliProcess {
public:
    CliProcess(const test_support::TempDir& dir, const std::vector<std::string>& args,
               bool onTerminal = false);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    int Wait();
    void Interrupt();
    // Keys pressed on the terminal (onTerminal only).
    void Type(std::string_view keys);
    std::string Out() const;
    std::string Err() const;
    // Waits (up to a minute, so a fault fails instead of hanging) until stderr holds text.
    bool WaitForErr(const std::string& text) const;

private:
    std::string m_out;
    std::string m_err;
    int m_terminal = -1;
    pid_t m_pid = -1;
};

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result RunCli(const test_support::TempDir& dir, const std::vector<std::string>& args);

bool Contains(const std::string& text, std::string_view part);

}  // namespace cli_test
