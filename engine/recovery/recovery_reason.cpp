/*
 * Builds the English phrase for a recovery failure by picking a template by id and filling in the
 * stored arguments and the system's error text. It only reads the object, so the same reason can
 * be worded again or in another language.
 */
#include "engine/recovery/recovery_reason.h"

#include <cerrno>
#include <cstring>

namespace {

// The count arrives as text and is compared as text: "1" takes the singular, while "0" or an empty
// string takes the plural.
std::string Counted(const std::string& count, const char* one, const char* many) {
    return count + (count == "1" ? one : many);
}

}  // namespace

std::string CRecoveryReason::English() const {
    // An argument not given reads as empty, so a reason built with too few still yields a phrase.
    const auto arg = [this](std::size_t n) {
        return n < m_args.size() ? m_args[n] : std::string();
    };
    // Brings its own ": ", so with error 0 the phrase ends cleanly after the path.
    const std::string reason = m_error != 0 ? std::string(": ") + std::strerror(m_error) : "";
    // Without a default, compilers that check enum switches can report an id added but not worded
    // here.
    switch (m_id) {
        case Id::kNone:
        case Id::kCount:
            break;
        case Id::kBlockSizeTooLarge:
            return "its block size (" + arg(0) + " bytes) is larger than its files can need";
        case Id::kSubfolders:
            return "its files are in subfolders, which are not supported";
        case Id::kNoIndex:
            return "no intact PAR2 index of a recovery set (in it or in the volumes beside it)";
        case Id::kFileCountDiffers:
            // Arguments "1" and "3" give "describes 1 file, the log 3 pieces".
            return "the recovery data describes " + Counted(arg(0), " file", " files") +
                   ", the log " + Counted(arg(1), " piece", " pieces");
        case Id::kFileNotInLog:
            return "the recovery data describes " + arg(0) + ", which the log does not name";
        case Id::kLengthsDiffer:
            return "most pieces there are not of the lengths the recovery data gives them";
        case Id::kNotThisSet:
            return "the recovery data is not the set of these pieces";
        case Id::kCannotRead:
            return "cannot read " + arg(0) + reason;
        case Id::kNotEnoughBlocks:
            return "not enough recovery blocks";
        case Id::kCannotKeep:
            return "cannot keep " + arg(0) + " as " + arg(1) + reason;
        case Id::kCannotPut:
            return "cannot put the rebuilt " + arg(0) + reason;
        case Id::kCannotWriteBeside:
            return "cannot write beside " + arg(0) + reason;
        case Id::kCannotWrite:
            return "cannot write " + arg(0) + reason;
        case Id::kDigestMismatch:
            return "the rebuilt " + arg(0) + " does not match its digest";
        case Id::kUndetermined:
            return "the recovery blocks do not determine the missing slices";
        case Id::kStopped:
            return "stopped";
        case Id::kOutOfMemory:
            // The wording comes from ENOMEM itself; m_error is not consulted.
            return std::strerror(ENOMEM);
    }
    return {};
}
