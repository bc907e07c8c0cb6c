#pragma once

#include <functional>
#include <string_view>

namespace test_support {

// While it lives, every write() of the program to a file first calls the hook with the last
// part of the file's path, or of the path it will be renamed to when the file has a temporary
// name (on the writing thread): the hook may wait, and returns an errno to
// fail the write with (ENOSPC stands for a full disk) or 0 to let it through. Unlike a link to
// /dev/full it needs no file in place beforehand, so a piece is created quietly and only its
// write fails. It works by replacing write() for the whole test program, for calls of the
// program's own code. One at a time.
class WriteHook {
public:
    using Hook = std::function<int(std::string_view name)>;

    explicit WriteHook(Hook hook);
    ~WriteHook();
    WriteHook(const WriteHook&) = delete;
    WriteHook& operator=(const WriteHook&) = delete;

private:
    Hook m_hook;
};

}  // namespace test_support
