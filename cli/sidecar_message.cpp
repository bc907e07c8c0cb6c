#include "cli/sidecar_message.h"

#include "cli/printable.h"

std::string SidecarProblem(CChecksumFile::ReadResult result, std::size_t errorLine,
                           const std::string& path) {
    const std::string shown = "kestrup-cli: " + Printable(path);
    switch (result) {
        case CChecksumFile::ReadResult::kRead:
            break;
        case CChecksumFile::ReadResult::kMissing:
            return shown + ": no checksum file";
        case CChecksumFile::ReadResult::kUnreadable:
            return shown + ": cannot be read";
        case CChecksumFile::ReadResult::kMalformed:
            return shown + ":" + std::to_string(errorLine) + ": not a line of sha256sum's format";
    }
    return {};
}
