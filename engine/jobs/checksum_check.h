#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/checksums/checksum_file.h"
#include "engine/checksums/sha256.h"

class CAppendFile;

// Checks a join target against its checksum file: each piece by its own line, and the whole
// the pieces join into by the line of the target's name (or, when no line names it, by the
// one line that names none of the pieces: the source of a set joined without its log file).
class CChecksumCheck {
public:
    enum class State { kOk, kBad, kMissing, kUnlisted, kNotChecked };

    struct Piece {
        std::string entry;
        State state = State::kNotChecked;
    };

    struct Report {
        CChecksumFile::ReadResult sidecar = CChecksumFile::ReadResult::kMissing;
        std::size_t errorLine = 0;  // kMalformed: the line that does not parse
        std::vector<Piece> pieces;
        State whole = State::kNotChecked;
        std::string wholeName;  // the name of the whole's line
        bool AllOk() const;
    };

    // The checksum file a job is checked against: its log file's, or for a set joined without
    // one, its first piece's (movie.000 -> movie.sha256).
    static std::string SidecarFor(const CAppendFile& job);

    // Hashes every piece that is there (several at once) and, when none is missing, the whole.
    static Report VerifyPieces(const CAppendFile& job);

    // A completed join of job (run with SetHashTarget(true)) against the whole's line: kOk, kBad,
    // kUnlisted (no line fits) or kNotChecked (no digest).
    static State CheckJoined(const CChecksumFile& sidecar, const CAppendFile& job);

    // After a join whose whole did not match: the file names of the pieces whose own line
    // does not match them (hashed again, several at once), in the set's order.
    static std::vector<std::string> MismatchedPieces(const CChecksumFile& sidecar,
                                                     const CAppendFile& job);

    // The line the whole file is checked by; nullptr when none fits.
    static const CChecksumFile::Line* WholeLine(const CChecksumFile& sidecar,
                                                const CAppendFile& job);
};
