/*
 * Turns the outcome of reading a checksum file into one line without a newline, its path passed
 * through Printable, or into an empty string for a successful read, which a caller can test as "no
 * problem".
 */
#include "cli/sidecar_message.h"

#include "cli/cli_texts.h"
#include "cli/printable.h"

std::string SidecarProblem(CChecksumFile::ReadResult result, std::size_t errorLine,
                           const std::string& path) {
    const std::string shown = "kestrup-cli: " + Printable(path);
    switch (result) {
        case CChecksumFile::ReadResult::kRead:
            break;
        case CChecksumFile::ReadResult::kMissing:
            return shown + ": " + std::string(GetText(Text::kNoChecksumFile));
        case CChecksumFile::ReadResult::kUnreadable:
            return shown + ": " + std::string(GetText(Text::kChecksumUnreadable));
        case CChecksumFile::ReadResult::kMalformed:
            return shown + ":" + std::to_string(errorLine) + ": " +
                   std::string(GetText(Text::kChecksumLineBad));
    }
    return {};
}
