#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/parse_result.h"
#include "engine/jobs/cut_settings.h"
#include "settings/stored_values.h"

// A cut into more pieces than this asks first.
inline constexpr std::uint64_t kPieceLimit = 10000;

// -q/--quiet and --progress, as every command that shows a bar takes them.
struct ProgressOptions {
    // No bar, and for cut and join no line for a run that completed.
    bool quiet = false;
    // The bar even when standard error is no terminal, and with quiet.
    bool forceBar = false;
};

// What `kestrup-cli cut` was asked to do.
struct CutOptions {
    // What every job of the run is given; --sync and --no-sync set its flush (default: the
    // program's setting), --pieces its piece count (0 cuts by its cut size).
    CutSettings settings;
    bool yesToOverwrite = false;
    ProgressOptions progress;
    // --name: what a stream's pieces and log file are named after, as a file of that name in
    // the current folder would give them.
    std::string name;
    std::vector<std::string> files;
};

// Whether a FILE argument reads standard input: "-", and /dev/stdin whatever it stands for.
bool NamesStandardInput(const std::string& file);

// The most recovery blocks --recovery-blocks may ask for, as many as input slices at most.
inline constexpr std::size_t kMaxRecoveryBlocks = 32768;

// The most threads --jobs may ask for.
inline constexpr unsigned kMaxJobs = settings::kMaxJobs;

// The options a plain `kestrup-cli cut FILE` uses: the cut settings the program saved (this
// tool never writes them).
CutOptions DefaultCutOptions();

// The largest cut size: the largest file the system can have.
inline constexpr std::uint64_t kLargestCutSize = std::numeric_limits<std::int64_t>::max();

// A preset label (640KB, 720KB, 1.2MB, 1.44MB, any case: the floppy sizes, which win over the
// suffixes below) or a number with an optional suffix in any case, as split takes it: K, M, G,
// T and KiB, MiB, GiB, TiB are powers of 1024, KB, MB, GB, TB powers of 1000. A decimal
// fraction is taken where it gives a whole number of bytes (1.5K, 4.7GB). From 1 to
// kLargestCutSize; nullopt with the reason otherwise.
std::optional<std::uint64_t> ParseCutSize(std::string_view text, std::string& reason);

// The preset label of size, or its byte count.
std::string FormatCutSize(std::uint64_t size);

class CArgumentParser;

// Registers --sync and --no-sync, which set flush to what they ask for.
void AddSyncFlags(CArgumentParser& parser, COutputFlush::Mode& flush);

// Registers -q, --quiet and --progress.
void AddProgressFlags(CArgumentParser& parser, ProgressOptions& progress);

// The lines of cut's and join's usage that tell them.
std::string ProgressUsage();

// The lines of the usage that tell --sync and --no-sync, with the default shown.
std::string SyncUsage(COutputFlush::Mode defaultMode);

// Registers --memory SIZE (as --size takes it), which sets memory: what a cut or a repair
// holds of its recovery blocks at once.
void AddMemoryValue(CArgumentParser& parser, std::uint64_t& memory);
// The help line of --memory, with the default.
std::string MemoryUsage();

// Fills options (already holding the defaults) from the arguments after "cut"; error says
// what is wrong on kUsageError.
ParseResult ParseCutArguments(const std::vector<std::string>& args, CutOptions& options,
                              std::string& error);

std::string CutUsage(const CutOptions& defaults);
