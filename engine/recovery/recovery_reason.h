#pragma once

#include <string>
#include <utility>
#include <vector>

// Why a recovery set cannot be used or a repair failed: an id, the words it names (paths,
// counts) and the system's reason, so that each front end says it in its own language.
// English() is the engine's own wording.
class CRecoveryReason {
public:
    // The arguments each takes are given after it; "error" is the system's reason.
    enum class Id {
        kNone,
        kBlockSizeTooLarge,  // the block size in bytes
        kSubfolders,
        kNoIndex,
        kFileCountDiffers,  // the files the recovery data describes, the pieces of the log
        kFileNotInLog,      // the file's name
        kLengthsDiffer,
        kNotThisSet,
        kCannotRead,  // path, error
        kNotEnoughBlocks,
        kCannotKeep,         // path, the name its bytes were to be kept as, error
        kCannotPut,          // path, error
        kCannotWriteBeside,  // path, error
        kCannotWrite,        // path, error
        kDigestMismatch,     // path
        kUndetermined,
        kStopped,
        kOutOfMemory,
        kCount,
    };

    CRecoveryReason() = default;
    CRecoveryReason(Id id, std::vector<std::string> args = {}, int error = 0)
        : m_id(id), m_args(std::move(args)), m_error(error) {}

    Id GetId() const { return m_id; }
    const std::vector<std::string>& Args() const { return m_args; }
    int Error() const { return m_error; }
    bool IsNone() const { return m_id == Id::kNone; }

    std::string English() const;

private:
    Id m_id = Id::kNone;
    std::vector<std::string> m_args;
    int m_error = 0;
};
