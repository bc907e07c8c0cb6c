#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/support/file_util.h"

namespace cli_test {

std::string ConfigHome(const test_support::TempDir& dir) {
    return dir / "config";
}

CliProcess::CliProcess(const test_support::TempDir& dir, const std::vector<std::string>& args,
                       bool onTerminal)
    : m_out(dir / "cli.stdout"), m_err(dir / "cli.stderr") {
    std::string terminalName;
    if (onTerminal) {
        // Close-on-exec: a child holding the master too would never see the terminal hang up.
        m_terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_terminal < 0 || ::grantpt(m_terminal) != 0 || ::unlockpt(m_terminal) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        terminalName = ::ptsname(m_terminal);
    }
    const std::string configHome = ConfigHome(dir);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        const int in = ::open(onTerminal ? terminalName.c_str() : "/dev/null", O_RDWR | O_NOCTTY);
        const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(KESTRUP_CLI_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(KESTRUP_CLI_PATH, argv.data());
        ::_exit(127);
    }
}

CliProcess::~CliProcess() {
    if (m_terminal >= 0) ::close(m_terminal);
    // A test that stopped early must not leave the program waiting at a question: it would keep
    // the test runner's output pipe open.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

int CliProcess::Wait() {
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void CliProcess::Interrupt() {
    ::kill(m_pid, SIGINT);
}

void CliProcess::Type(std::string_view keys) {
    if (::write(m_terminal, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("cannot type");
    }
}

std::string CliProcess::Out() const {
    return test_support::Exists(m_out) ? test_support::ReadFile(m_out) : "";
}

std::string CliProcess::Err() const {
    return test_support::Exists(m_err) ? test_support::ReadFile(m_err) : "";
}

bool CliProcess::WaitForErr(const std::string& text) const {
    for (int i = 0; i < 6000; ++i) {
        if (Err().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Result RunCli(const test_support::TempDir& dir, const std::vector<std::string>& args) {
    CliProcess process(dir, args);
    const int status = process.Wait();
    return {status, process.Out(), process.Err()};
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

}  // namespace cli_test
