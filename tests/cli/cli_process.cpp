/*
 * Starts the command-line program as a child process for the tests and lets them steer and observe
 * it. A Launch describes the conditions, and the CliProcess constructor applies them between fork
 * and exec, so limits, environment and folder affect the child and not the test runner. Standard
 * output and error go to files in the test's folder, which can be read while the program runs. The
 * waiting methods poll such files or /proc every 10 milliseconds and give up after a time, so a
 * stuck program fails a test instead of hanging it; Wait alone has no limit.
 */
#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tests/support/file_util.h"

namespace cli_test {

// The functions from here to FailingWrites each start from a default Launch and set what their
// name asks for, leaving the other conditions off.
Launch Launch::OnTerminal() {
    Launch launch;
    launch.onTerminal = true;
    return launch;
}

Launch Launch::WithFileSizeLimit(std::uint64_t limit) {
    Launch launch;
    launch.fileSizeLimit = limit;
    return launch;
}

Launch Launch::Traced(std::string calls, std::string file) {
    Launch launch;
    launch.traceCalls = std::move(calls);
    launch.traceFile = std::move(file);
    return launch;
}

Launch Launch::In(std::string folder) {
    Launch launch;
    launch.workingDir = std::move(folder);
    return launch;
}

Launch Launch::InLocale(std::string locale) {
    Launch launch;
    launch.locale = std::move(locale);
    return launch;
}

Launch Launch::Limited(int resource, std::uint64_t limit) {
    Launch launch;
    launch.limits.emplace_back(resource, limit);
    return launch;
}

// The rule is one string of three parts, file name, skip count and action, such as "m.001|0|hold:"
// followed by the folder. It reaches the preloaded library through an environment variable.
Launch Launch::HoldingWrite(const std::string& name, int skip, const WriteHold& hold) {
    Launch launch;
    launch.writeRule = name + "|" + std::to_string(skip) + "|hold:" + hold.Folder();
    return launch;
}

Launch Launch::FailingWrites(const std::string& name, int error) {
    Launch launch;
    launch.writeRule = name + "|0|errno:" + std::to_string(error);
    return launch;
}

// The two sides meet through files in the folder: "held" appears when the write is stopped, and
// Release creates "release" to let it go on. 6000 rounds of 10 milliseconds make about a minute.
bool WriteHold::WaitUntilHeld() const {
    for (int i = 0; i < 6000; ++i) {
        if (test_support::Exists(m_folder + "/held")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void WriteHold::Release() const {
    test_support::WriteFile(m_folder + "/release", "");
}

// Tests that want stored settings write them below this folder before the launch; the constructor
// exports the same path.
std::string ConfigHome(const test_support::TempDir& dir) {
    return dir / "config";
}

CliProcess::CliProcess(const test_support::TempDir& dir, const std::vector<std::string>& args,
                       const Launch& launch)
    : m_out(dir / "cli.stdout"), m_err(dir / "cli.stderr"), m_traced(!launch.traceFile.empty()) {
    const bool onTerminal = launch.onTerminal;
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
        ::setenv("LANG", launch.locale.c_str(), 1);
        // These variables take precedence over LANG, so a value inherited from the test runner
        // would defeat the locale set above.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(name);
        // The terminal serves as input alone. With O_NOCTTY it does not become the controlling
        // terminal through this call, so tests send Ctrl+C as a signal by Interrupt and not as a
        // key.
        const int in = ::open(onTerminal ? terminalName.c_str() : "/dev/null", O_RDWR | O_NOCTTY);
        // Truncation means that a second run in the same folder replaces the first one's output.
        const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The program starts with the three standard descriptors only, as from a shell, so that
        // a descriptor limit means the same to it in every test runner.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        // Status 126 marks a setup step that failed and 127 a program that could not be started,
        // so neither looks like an answer of the program itself. _exit leaves out the exit
        // handlers copied from the test runner.
        if (!launch.workingDir.empty() && ::chdir(launch.workingDir.c_str()) != 0) ::_exit(126);
        if (!launch.writeRule.empty()) {
            ::setenv("KESTRUP_TEST_WRITE_RULE", launch.writeRule.c_str(), 1);
            ::setenv("LD_PRELOAD", KESTRUP_WRITE_INTERPOSER_PATH, 1);
            // AddressSanitizer's runtime then comes second, which it accepts when told.
            const char* asan = std::getenv("ASAN_OPTIONS");
            // Options already set are kept in front, as in
            // "detect_leaks=0:verify_asan_link_order=0".
            const std::string options =
                std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        }
        // Zero means no limit. An ignored signal stays ignored across exec, so SIGXFSZ goes back
        // to its default first: the program then meets the limit with the usual disposition
        // whatever the test runner had set.
        if (launch.fileSizeLimit != 0) {
            const struct rlimit limit = {launch.fileSizeLimit, RLIM_INFINITY};
            ::signal(SIGXFSZ, SIG_DFL);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        for (const auto& [resource, value] : launch.limits) {
            // The hard limit is lowered with the soft one, so an unprivileged program cannot raise
            // it again.
            const struct rlimit limit = {value, value};
            if (::setrlimit(resource, &limit) != 0) ::_exit(126);
        }
        std::vector<std::string> command;
        // strace is put in front of the program's own command, so the process forked here becomes
        // strace and the program its child. ProgramPid exists for this case.
        if (!launch.traceFile.empty()) {
            command = {"strace", "-f",
                       "-qq",    "-y",
                       "-s",     "256",
                       "-e",     "trace=" + launch.traceCalls,
                       "-o",     launch.traceFile};
            if (!launch.traceInject.empty()) {
                command.insert(command.end(), {"-e", "inject=" + launch.traceInject});
            }
        }
        command.push_back(KESTRUP_CLI_PATH);
        command.insert(command.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers refer to the strings in command, so command must be complete by now and
        // stay unchanged until exec.
        for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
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

// Blocks until the child ends and then clears the process number, so the destructor will not
// signal a number the system may have given to another process. A death by signal is reported as a
// shell does it: SIGKILL, 9, gives 137.
int CliProcess::Wait() {
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The child is looked at before the clock, so one that has ended is collected even with a timeout
// of zero. After a timeout it is left running and can be waited for again.
std::optional<int> CliProcess::WaitFor(std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void CliProcess::Interrupt() {
    Signal(SIGINT);
}

void CliProcess::Signal(int signal) {
    ::kill(ProgramPid(), signal);
}

// Under strace the program is the first number in the kernel's list of strace's children. The
// result is 0 while there is none, which WaitForCall takes as not started yet.
pid_t CliProcess::ProgramPid() const {
    if (!m_traced) return m_pid;
    std::ifstream children("/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(m_pid) +
                           "/children");
    pid_t child = 0;
    children >> child;
    return child;
}

// The first field of a thread's syscall file is the number of the call it is blocked in; a thread
// that is running shows a word there, which does not parse. The threads are gone through because
// the call may be made by any of them, and the error code keeps a missing process from throwing.
bool CliProcess::WaitForCall(long call) const {
    for (int i = 0; i < 6000; ++i) {
        const pid_t pid = ProgramPid();
        std::error_code error;
        const std::filesystem::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task",
                                                        error);
        for (const auto& task : tasks) {
            std::ifstream syscall(task.path() / "syscall");
            long number = -1;
            if (pid > 0 && syscall >> number && number == call) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A partial write counts as a failure. The keys are sent as given, so an answer needs its own
// "\n".
void CliProcess::Type(std::string_view keys) {
    if (::write(m_terminal, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("cannot type");
    }
}

// The child creates its output files after the fork, so a missing one is normal early on and
// counts as empty, here as in Out and Err.
std::uintmax_t CliProcess::OutSize() const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(m_out, error);
    return error ? 0 : size;
}

std::string CliProcess::Out() const {
    return test_support::Exists(m_out) ? test_support::ReadFile(m_out) : "";
}

std::string CliProcess::Err() const {
    return test_support::Exists(m_err) ? test_support::ReadFile(m_err) : "";
}

// The file is read from its start in each round, so text printed before the call is found too.
bool CliProcess::WaitForErr(const std::string& text) const {
    for (int i = 0; i < 6000; ++i) {
        if (Err().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Result RunCli(const test_support::TempDir& dir, const std::vector<std::string>& args,
              const Launch& launch) {
    CliProcess process(dir, args, launch);
    const int status = process.Wait();
    return {status, process.Out(), process.Err()};
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// The output of the last command goes to out.txt inside the folder, replacing what an earlier call
// left. The folder is put between single quotes and so must not contain one itself. The result is
// -1 if the shell did not exit normally.
int Shell(const std::string& folder, const std::string& command) {
    const int status =
        std::system(("cd '" + folder + "' && " + command + " >out.txt 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace cli_test
