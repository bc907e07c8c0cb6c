#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/archive/name_codec.h"
#include "engine/jobs/output_flush.h"
#include "engine/recovery/recovery_memory.h"

// How a cut job runs, held by the job as a value: filled once by the document from the profile
// (and again after the options sheet's OK) and by kestrup-cli from its arguments, so two jobs
// can differ and no caller's values outlive it.
struct CutSettings {
    // Piece size in bytes.
    std::uint64_t cutSize = 1457152;
    // A piece runs on to just past the first line feed at or after its cut point.
    bool textCutMode = false;
    // The first piece's number, 0 or 1.
    int extStart = 0;
    bool logging = true;
    // When not 0, each run cuts into this many pieces in place of pieces of cutSize: the
    // first ones one byte longer where the size does not divide. In text cut mode the pieces
    // are cut at the size that gives this count, and a piece running on past a line feed can
    // leave fewer. At most the source's size.
    std::uint64_t pieceCount = 0;
    // The encoding of the names in the log file.
    LogEncoding logEncoding = LogEncoding::kUtf8;
    // Whether a completed run also writes a checksum file (movie.sha256 beside movie.kpl) of
    // every piece and of the whole source, in sha256sum's format.
    bool checksum = false;
    // Whether a completed run also writes a join script (movie.join.sh beside movie.kpl) that
    // joins the pieces with nothing but a POSIX shell.
    bool joinScript = false;
    // When not 0, a completed run also writes recovery data for this percentage of the pieces'
    // slices in the PAR2 format (movie.par2 and movie.volNNN+MM.par2 beside the log file),
    // computed while the pieces are written; recoveryBlocks, when not 0, gives the number of
    // recovery blocks in its place.
    unsigned recoveryPercent = 0;
    std::size_t recoveryBlocks = 0;
    // When not 0, the size of the recovery blocks (CRecoveryCreator::ChooseSliceSize's
    // wanted); 0 chooses it from the pieces.
    std::uint64_t recoveryBlockSize = 0;
    // The bytes the recovery blocks may take at once: beyond it they are computed in groups,
    // each after the first reading the pieces again.
    std::uint64_t recoveryMemory = kRecoveryMemory;
    // How many threads write pieces at once; 1 writes them one after another on the worker,
    // 0 takes CCutFile::DefaultJobs(), or 1 for pieces under 256 KiB.
    unsigned jobs = 0;
    // The output folder as stored: empty for the source's own folder.
    std::string writeDir;
    COutputFlush::Mode flush = COutputFlush::Mode::kAutomatic;
    // Where the automatic flush looks for a medium that can leave the machine: the system's;
    // tests give a tree of their own.
    platform::RemovableMedia media{};
};
