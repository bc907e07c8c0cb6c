/*
 * Turns the arguments of the cut command into CutOptions and builds its usage text. The options
 * start from the saved settings, and ParseCutArguments registers handlers with a CArgumentParser
 * that write straight into them. A handler that takes a value checks it first and returns an empty
 * string, or the message that refuses it. Rules that span several options wait until parsing is
 * done, in Contradiction. Sizes for pieces, memory and recovery blocks all pass through
 * ParseCutSize, so they share one syntax and one range.
 */
#include "cli/cut_options.h"

#include <limits>

#include "cli/argument_parser.h"
#include "cli/cli_texts.h"
#include "engine/archive/ascii_case.h"
#include "engine/jobs/cut_file.h"
#include "engine/recovery/recovery_memory.h"
#include "settings/cut_size_presets.h"
#include "settings/job_settings_store.h"
#include "settings/stored_values.h"

namespace {

// A decimal count from 1 up.
std::optional<std::uint64_t> ParseCount(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t count = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently. For digit 5
        // the bound is 1844674407370955161, and that count times 10 plus 5 is exactly the largest
        // 64-bit value.
        if (count > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        count = count * 10 + digit;
    }
    // Refusing zero keeps a typed count apart from the stored 0, which for pieceCount means
    // cutting by size and for jobs the default number of threads.
    if (count == 0) return std::nullopt;
    return count;
}

// A size as --size takes it, in the largest unit it is a whole number of.
std::string FormatMemory(std::uint64_t size) {
    constexpr std::string_view kUnits = "KMGT";
    std::size_t unit = 0;
    // Zero divides evenly for ever, so without its own test it would climb to the last unit and
    // print as 0T. 1572864 stops after one step, as 1536 is no multiple of 1024, and gives 1536K.
    while (unit < kUnits.size() && size % 1024 == 0 && size != 0) {
        size /= 1024;
        ++unit;
    }
    return std::to_string(size) + (unit == 0 ? "" : std::string(1, kUnits[unit - 1]));
}

}  // namespace

CutOptions DefaultCutOptions() {
    // As the window would cut; what its third options page sets, this tool's options say.
    CutOptions options;
    options.settings = settings::StoredCutSettings();
    return options;
}

std::optional<std::uint64_t> ParseCutSize(std::string_view text, std::string& reason) {
    // The presets must come before the number is read: 1.44MB would otherwise pass through the
    // suffix table as 1440000 bytes.
    for (const settings::CutSizePreset& preset : settings::kCutSizePresets) {
        if (engine::EqualsIgnoringAsciiCase(text, preset.label)) return preset.size;
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t digits = 0;
    while (digits < text.size() && isDigit(text[digits])) ++digits;
    // Either side of the point may be empty, but not both: .5K and 5. are read, while a lone point
    // or a bare suffix is refused as no number.
    std::string_view whole = text.substr(0, digits);
    std::string_view fraction;
    if (digits < text.size() && text[digits] == '.') {
        std::size_t end = digits + 1;
        while (end < text.size() && isDigit(text[end])) ++end;
        fraction = text.substr(digits + 1, end - digits - 1);
        digits = end;
    }
    if (whole.empty() && fraction.empty()) {
        reason = GetText(Text::kSizeNotNumber);
        return std::nullopt;
    }
    const std::string_view suffix = text.substr(digits);
    constexpr std::uint64_t kKi = 1024;
    constexpr std::uint64_t kKilo = 1000;
    constexpr struct {
        std::string_view name;
        std::uint64_t unit;
    } kUnits[] = {
        {"", 1},
        {"k", kKi},
        {"m", kKi * kKi},
        {"g", kKi * kKi * kKi},
        {"t", kKi * kKi * kKi * kKi},
        {"kib", kKi},
        {"mib", kKi * kKi},
        {"gib", kKi * kKi * kKi},
        {"tib", kKi * kKi * kKi * kKi},
        {"kb", kKilo},
        {"mb", kKilo * kKilo},
        {"gb", kKilo * kKilo * kKilo},
        {"tb", kKilo * kKilo * kKilo * kKilo},
    };
    // No entry of the table has unit 0, so 0 after the loop means an unknown suffix. A plain
    // number matches the empty name and gets unit 1.
    std::uint64_t unit = 0;
    for (const auto& known : kUnits) {
        if (engine::EqualsIgnoringAsciiCase(suffix, known.name)) unit = known.unit;
    }
    if (unit == 0) {
        reason = FormatText(Text::kSizeBadSuffix, {suffix});
        return std::nullopt;
    }
    // The fraction times the unit, exactly: digit by digit from the last, as on paper; what
    // is left below the point must be nothing.
    std::uint64_t carry = 0;
    bool exact = true;
    // For 0.25K the last digit gives 5 * 1024 = 5120, carry 512; then 2 * 1024 + 512 = 2560, carry
    // 256, the bytes of the fraction. For 1.3K, 3 * 1024 = 3072 leaves a 2 below the point and is
    // refused. The carry stays below unit, so even with T the product fits in 64 bits.
    for (auto it = fraction.rbegin(); it != fraction.rend(); ++it) {
        const std::uint64_t product = static_cast<std::uint64_t>(*it - '0') * unit + carry;
        exact = exact && product % 10 == 0;
        carry = product / 10;
    }
    if (!exact) {
        reason = GetText(Text::kSizeNotWhole);
        return std::nullopt;
    }
    std::uint64_t count = 0;
    bool inRange = true;
    for (const char c : whole) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Once inRange is false count stops growing, so a number of any length can be walked to
        // its end without overflow.
        if (count > (kLargestCutSize - digit) / 10) inRange = false;
        if (inRange) count = count * 10 + digit;
    }
    // Dividing the room left after the fraction avoids a product that could wrap. The carry is
    // less than unit, far below kLargestCutSize, so the subtraction cannot go under zero.
    inRange = inRange && count <= (kLargestCutSize - carry) / unit;
    const std::uint64_t size = inRange ? count * unit + carry : 0;
    // Zero stands both for a size too large and for a typed zero such as 0K or 0.0; the two share
    // one message that states the range.
    if (size == 0) {
        reason = FormatText(Text::kSizeOutOfRange, {std::to_string(kLargestCutSize)});
        return std::nullopt;
    }
    return size;
}

std::string FormatCutSize(std::uint64_t size) {
    // A label printed here reads back as the same size, because ParseCutSize tries the same
    // presets first. Sizes without a label are printed in bytes, with no suffix.
    for (const settings::CutSizePreset& preset : settings::kCutSizePresets) {
        if (preset.size == size) return std::string(preset.label);
    }
    return std::to_string(size);
}

// The handlers keep a reference to flush, so it must live until parsing is over. Both write the
// same variable: the one that runs last decides. With neither, the caller's mode stays.
void AddSyncFlags(CArgumentParser& parser, COutputFlush::Mode& flush) {
    parser.AddFlag("--sync", [&flush] { flush = COutputFlush::Mode::kAlways; });
    parser.AddFlag("--no-sync", [&flush] { flush = COutputFlush::Mode::kNever; });
}

void AddProgressFlags(CArgumentParser& parser, ProgressOptions& progress) {
    parser.AddFlag("-q", [&progress] { progress.quiet = true; });
    parser.AddFlag("--quiet", [&progress] { progress.quiet = true; });
    // Kept apart from quiet rather than clearing it, so both can be set in one run.
    parser.AddFlag("--progress", [&progress] { progress.forceBar = true; });
}

std::string ProgressUsage() {
    return std::string(GetText(Text::kProgressUsage));
}

std::string SyncUsage(COutputFlush::Mode defaultMode) {
    // The automatic text stands for any mode other than the two that have a switch.
    std::string_view now = GetText(Text::kSyncAutomatic);
    if (defaultMode == COutputFlush::Mode::kAlways) now = "--sync";
    if (defaultMode == COutputFlush::Mode::kNever) now = "--no-sync";
    return FormatText(Text::kSyncUsage, {now});
}

void AddMemoryValue(CArgumentParser& parser, std::uint64_t& memory) {
    parser.AddValue("--memory", [&memory](const std::string& value) -> std::string {
        std::string reason;
        // memory is written only after the whole value was accepted, so a refused one leaves the
        // default in place.
        const auto size = ParseCutSize(value, reason);
        if (!size) return FormatText(Text::kBadMemory, {reason});
        memory = *size;
        return {};
    });
}

std::string MemoryUsage() {
    // The default shown is the constant itself, in a form that --memory accepts, since both sides
    // count K, M, G and T in steps of 1024.
    return FormatText(Text::kMemoryUsage, {FormatMemory(kRecoveryMemory)});
}

namespace {

// The switches: each sets one thing, and takes no value.
void AddCutFlags(CArgumentParser& parser, CutOptions& options) {
    parser.AddFlag("--text", [&] { options.settings.textCutMode = true; });
    parser.AddFlag("--no-log", [&] { options.settings.logging = false; });
    parser.AddFlag("--yes", [&] { options.yesToOverwrite = true; });
    parser.AddFlag("--checksum", [&] { options.settings.checksum = true; });
    parser.AddFlag("--join-script", [&] { options.settings.joinScript = true; });
    AddSyncFlags(parser, options.settings.flush);
    AddProgressFlags(parser, options.progress);
}

// How the source is cut: by size (sizeGiven) or into a count, and the first piece's number.
void AddPieceValues(CArgumentParser& parser, CutOptions& options, bool& sizeGiven) {
    parser.AddValue("--size", [&](const std::string& value) -> std::string {
        std::string reason;
        const auto size = ParseCutSize(value, reason);
        if (!size) return FormatText(Text::kNotCutSize, {value, reason});
        options.settings.cutSize = *size;
        // cutSize holds a default from the start, so its value cannot tell whether --size was
        // given; Contradiction needs this flag.
        sizeGiven = true;
        return {};
    });
    parser.AddValue("--pieces", [&](const std::string& value) -> std::string {
        const auto count = ParseCount(value);
        if (!count) return FormatText(Text::kNotPieceCount, {value});
        options.settings.pieceCount = *count;
        return {};
    });
    parser.AddValue("--start", [&](const std::string& value) -> std::string {
        // The whole string is compared, so 01 or an empty value is refused and the first character
        // below can only yield 0 or 1.
        if (value != "0" && value != "1") return FormatText(Text::kBadStart, {value});
        options.settings.extStart = value[0] - '0';
        return {};
    });
}

// Where the pieces go, what a stream's are named after, how the log writes names and how
// many threads write.
void AddOutputValues(CArgumentParser& parser, CutOptions& options) {
    parser.AddValue("--out", [&](const std::string& value) -> std::string {
        options.settings.writeDir = value;
        return {};
    });
    parser.AddValue("--name", [&](const std::string& value) -> std::string {
        // The name has to be a single file name in the current folder, which a slash, an empty
        // string or the two folder entries would not be.
        if (value.empty() || value.find('/') != std::string::npos || value == "." ||
            value == "..") {
            return FormatText(Text::kNameNotPath, {value});
        }
        options.name = value;
        return {};
    });
    parser.AddValue("--log-encoding", [&](const std::string& value) -> std::string {
        if (engine::EqualsIgnoringAsciiCase(value, "utf-8") ||
            engine::EqualsIgnoringAsciiCase(value, "utf8")) {
            options.settings.logEncoding = LogEncoding::kUtf8;
        } else if (engine::EqualsIgnoringAsciiCase(value, "cp932")) {
            options.settings.logEncoding = LogEncoding::kCp932;
        } else {
            return FormatText(Text::kBadLogEncoding, {value});
        }
        return {};
    });
    parser.AddValue("--jobs", [&](const std::string& value) -> std::string {
        const auto count = ParseCount(value);
        // The limit is tested on the 64-bit count, before the cast to unsigned could cut off its
        // high bits.
        if (!count || *count > kMaxJobs) {
            return FormatText(Text::kBadJobs, {std::to_string(kMaxJobs), value});
        }
        options.settings.jobs = static_cast<unsigned>(*count);
        return {};
    });
}

// How much recovery data: a share of the source or a count of blocks (blocksGiven).
void AddRecoveryValues(CArgumentParser& parser, CutSettings& settings, bool& blocksGiven) {
    parser.AddValue("--recovery", [&](const std::string& value) -> std::string {
        std::string_view number = value;
        // At most one percent sign is dropped: 5% becomes 5, while 5%% keeps one and is refused,
        // as is a lone % that leaves nothing.
        if (!number.empty() && number.back() == '%') number.remove_suffix(1);
        // ParseCount refuses zero, yet 0 is a valid share that asks for none, so it is let through
        // by hand. The sign is already gone, so 0% works too.
        const auto percent = number == "0" ? std::optional<std::uint64_t>(0) : ParseCount(number);
        if (!percent || *percent > 100) {
            return FormatText(Text::kBadRecoveryPercent, {value});
        }
        settings.recoveryPercent = static_cast<unsigned>(*percent);
        return {};
    });
    parser.AddValue("--recovery-blocks", [&](const std::string& value) -> std::string {
        const auto count = ParseCount(value);
        if (!count || *count > kMaxRecoveryBlocks) {
            return FormatText(Text::kBadRecoveryBlocks,
                              {std::to_string(kMaxRecoveryBlocks), value});
        }
        settings.recoveryBlocks = static_cast<std::size_t>(*count);
        // Noted for Contradiction, which must know that blocks were asked for on the command line.
        blocksGiven = true;
        return {};
    });
    parser.AddValue("--recovery-block-size", [&](const std::string& value) -> std::string {
        std::string reason;
        const auto size = ParseCutSize(value, reason);
        if (!size) return FormatText(Text::kBadRecoveryBlockSize, {reason});
        settings.recoveryBlockSize = *size;
        return {};
    });
    AddMemoryValue(parser, settings.recoveryMemory);
}

// What the options ask for together that cannot be had, as a usage error; empty when nothing.
std::string Contradiction(const CutOptions& options, bool sizeGiven, bool blocksGiven) {
    if (sizeGiven && options.settings.pieceCount != 0)
        return std::string(GetText(Text::kSizeAndPieces));
    // Only a share above zero clashes: --recovery 0 together with --recovery-blocks 5 passes.
    if (blocksGiven && options.settings.recoveryPercent != 0) {
        return std::string(GetText(Text::kRecoveryAndBlocks));
    }
    if (options.files.empty()) return std::string(GetText(Text::kNoFileToCut));
    return {};
}

}  // namespace

ParseResult ParseCutArguments(const std::vector<std::string>& args, CutOptions& options,
                              std::string& error) {
    // Declared before the parser and alive through Parse, as the handlers hold references to both
    // flags.
    bool sizeGiven = false;
    bool blocksGiven = false;
    CArgumentParser parser;
    AddCutFlags(parser, options);
    AddPieceValues(parser, options, sizeGiven);
    AddOutputValues(parser, options);
    AddRecoveryValues(parser, options.settings, blocksGiven);
    // Any result but kRun goes back at once with the parser's own error, so combinations are
    // judged only when every argument was accepted.
    if (const ParseResult result = parser.Parse(args, options.files, error);
        result != ParseResult::kRun) {
        return result;
    }
    // On success this leaves error empty. On a contradiction the options already hold the values
    // given, so they are not to be used.
    error = Contradiction(options, sizeGiven, blocksGiven);
    return error.empty() ? ParseResult::kRun : ParseResult::kUsageError;
}

bool NamesStandardInput(const std::string& file) {
    // Only these exact spellings count; a file really called - can still be reached as ./-.
    return file == "-" || file == "/dev/stdin";
}

// Needs options that no argument has changed yet, or the text would show the user's values as
// defaults. A stored job count of 0 is shown as the number CCutFile would pick.
std::string CutUsage(const CutOptions& defaults) {
    const CutSettings& now = defaults.settings;
    return FormatText(
        Text::kCutUsage,
        {FormatCutSize(now.cutSize), GetText(now.textCutMode ? Text::kOn : Text::kOff),
         std::to_string(now.extStart), GetText(now.logging ? Text::kWritten : Text::kNotWritten),
         std::to_string(now.recoveryPercent),
         std::to_string(now.jobs != 0 ? now.jobs : CCutFile::DefaultJobs()),
         MemoryUsage() + SyncUsage(now.flush), std::to_string(kPieceLimit), ProgressUsage()});
}
