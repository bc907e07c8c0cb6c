#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace cli_test {

// The profile folder (XDG_CONFIG_HOME) of the processes started in dir.
std::string ConfigHome(const test_support::TempDir& dir);

// How a CliProcess is started, beyond its arguments.
struct Launch {
    // Standard input a pseudo-terminal the test types into, not /dev/null.
    bool onTerminal = false;
    // RLIMIT_FSIZE of the program as a shell's `ulimit -f` sets it, SIGXFSZ at its default
    // action (0: unchanged).
    std::uint64_t fileSizeLimit = 0;
    // When set, the program runs under strace, which writes these calls (of every thread, with
    // strace's own file descriptors decoded to paths) into traceFile.
    std::string traceCalls;
    std::string traceFile;
    // With traceFile: strace's fault injection (its -e inject=), as "syncfs:delay_enter=2s".
    std::string traceInject;
    // The program's current folder (empty: the test's).
    std::string workingDir;
    // The program's locale, as LANG (LANGUAGE, LC_ALL and LC_MESSAGES unset): the language of
    // its texts, English unless Japanese is asked for.
    std::string locale = "C.UTF-8";
    // Resource limits (RLIMIT_AS, RLIMIT_NOFILE...) set as both soft and hard limit, as a
    // shell's `ulimit` sets them.
    std::vector<std::pair<int, std::uint64_t>> limits;
    // When set, writes into one file are held or fail (tests/support/write_interposer.cpp).
    std::string writeRule;

    static Launch OnTerminal();
    static Launch WithFileSizeLimit(std::uint64_t limit);
    static Launch Traced(std::string calls, std::string file);
    static Launch In(std::string folder);
    static Launch InLocale(std::string locale);
    static Launch Limited(int resource, std::uint64_t limit);
    // The first write into a file whose name holds name, after skip such writes, waits until
    // WriteHold::Release; meanwhile hold.Held() is true.
    static Launch HoldingWrite(const std::string& name, int skip, const class WriteHold& hold);
    // Every write into a file whose name holds name fails with error.
    static Launch FailingWrites(const std::string& name, int error);
};

// Where a held write says it is held and learns it may go on: a folder of the test's.
class WriteHold {
public:
    explicit WriteHold(std::string folder) : m_folder(std::move(folder)) {}
    const std::string& Folder() const { return m_folder; }
    // Waits (up to a minute) until the write is held.
    bool WaitUntilHeld() const;
    void Release() const;

private:
    std::string m_folder;
};

// kestrup-cli started with its output in files of the test's folder and its profile under the
// test's folder too.
class CliProcess {
public:
    CliProcess(const test_support::TempDir& dir, const std::vector<std::string>& args,
               const Launch& launch = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    int Wait();
    // Waits up to timeout for the program to end: its exit status, or nullopt when it is still
    // running (it is then killed by the destructor).
    std::optional<int> WaitFor(std::chrono::seconds timeout);
    void Interrupt();
    // To the program itself, also when it runs under strace.
    void Signal(int signal);
    // Waits (up to a minute) until a thread of the program has entered the system call of that
    // number (SYS_syncfs...) and is held there (Launch::traceInject).
    bool WaitForCall(long call) const;
    // Keys pressed on the terminal (onTerminal only).
    void Type(std::string_view keys);
    std::string Out() const;
    // The bytes written to standard output so far, without reading them: a fast writer can
    // outrun a reader that takes them all each time.
    std::uintmax_t OutSize() const;
    std::string Err() const;
    // Waits (up to a minute, so a fault fails instead of hanging) until stderr holds text.
    bool WaitForErr(const std::string& text) const;

private:
    // The program's process: strace's child when traced (0 while there is none yet).
    pid_t ProgramPid() const;

    std::string m_out;
    std::string m_err;
    int m_terminal = -1;
    pid_t m_pid = -1;
    bool m_traced = false;
};

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result RunCli(const test_support::TempDir& dir, const std::vector<std::string>& args,
              const Launch& launch = {});

bool Contains(const std::string& text, std::string_view part);

// The exit status of a shell command run in folder, its output in folder/out.txt.
int Shell(const std::string& folder, const std::string& command);

}  // namespace cli_test
