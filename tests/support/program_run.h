#pragma once

#include <string>
#include <vector>

// Programs run by their argument vectors, never through a shell's command line: a file name
// of any bytes reaches them as it stands.
namespace test_support {

struct ProgramResult {
    // The exit status, or 128 + the signal that ended it.
    int status = -1;
    std::string out;
    std::string err;
};

// argv[0] looked up on the test's PATH, run in folder with standard input from /dev/null and,
// when path is given, that as its PATH.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                         const std::string& path = {});
// Whether program is on PATH.
bool OnPath(const std::string& program);

}  // namespace test_support
