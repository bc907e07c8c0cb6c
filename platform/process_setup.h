#pragma once

namespace platform {

// What both programs set before any job runs. SIGXFSZ is ignored, so that a write past the file
// size limit fails with EFBIG and takes the write-error path instead of killing the program
// with a short piece left behind. The soft limit of open files is raised to the hard one,
// since every cut job holds its source open for its life and a cut list may hold thousands.
void PrepareProcess();

}  // namespace platform
