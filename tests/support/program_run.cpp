/*
 * Runs a program in a child process and collects its status and output. Everything the child needs
 * is built before the fork, so that it has only system calls left to make. Its output goes to
 * files, not pipes, so it cannot block on a full pipe while the parent waits for it to end.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace test_support {
namespace {

// program's path by the test's PATH; empty when it is not there.
std::string Found(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "";
    // "/bin:/usr/bin" is tried at 0 and then at 5; empty entries are skipped. The last entry moves
    // at past the size, which ends the loop.
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(at, end - at) + "/" + program;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                         const std::string& path) {
    const TempDir outputs;
    const std::string out = outputs / "out";
    const std::string err = outputs / "err";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        // The inherited PATH is left out when another is given, so the child finds just one.
        if (path.empty() || !variable.starts_with("PATH=")) environment.push_back(variable);
    }
    if (!path.empty()) environment.push_back("PATH=" + path);
    std::vector<char*> args;
    // These pointers borrow from argv, as those in envp do from environment; neither may change
    // before the execve.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    // Looked up on the test's own PATH, even when path gives the child another. An empty argv
    // throws here, before the fork.
    const std::string program = Found(argv.at(0));
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // 126 means the set-up failed, 127 that execve did. _exit keeps the child from flushing
        // the test's copied buffers or running its exit handlers.
        if (in < 0 || o < 0 || e < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execve(program.c_str(), args.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ProgramResult result;
    // A program ended by signal 9 gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

bool OnPath(const std::string& program) {
    return !Found(program).empty();
}

}  // namespace test_support
