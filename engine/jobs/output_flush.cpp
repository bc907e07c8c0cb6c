/*
 * Settles whether a run's output is pushed to the disk, and applies that answer at each stage of
 * writing. Decide has to come first, as it sets the flag and the folder the other calls go by;
 * until then the flag is on and the folder is the current one. With the flag off the calls do
 * nothing and report no error, except BeforeQuestion, which syncs regardless.
 */
#include "engine/jobs/output_flush.h"

#include "platform/file.h"
#include "platform/file_system.h"

COutputFlush::Mode COutputFlush::ModeOf(int stored) {
    switch (stored) {
        case static_cast<int>(Mode::kAlways):
            return Mode::kAlways;
        case static_cast<int>(Mode::kNever):
            return Mode::kNever;
        default:
            return Mode::kAutomatic;
    }
}

void COutputFlush::Decide(Mode mode, const std::string& folder,
                          const platform::RemovableMedia& media) {
    // SyncFolder and Holds need a path that names a folder, so an empty one becomes the current
    // folder.
    m_strFolder = folder.empty() ? "." : folder;
    switch (mode) {
        case Mode::kAlways:
            m_bFlush = true;
            break;
        case Mode::kNever:
            m_bFlush = false;
            break;
        case Mode::kAutomatic:
            m_bFlush = media.Holds(m_strFolder);
            break;
    }
}

void COutputFlush::Written(const platform::File& file, std::uint64_t offset,
                           std::uint64_t length) const {
    if (m_bFlush) file.StartWriteBack(offset, length);
}

platform::Error COutputFlush::BeforeName(const platform::File& file) const {
    return m_bFlush ? file.SyncData() : platform::Error::kNone;
}

platform::Error COutputFlush::NamesGiven() const {
    return m_bFlush ? platform::SyncFolder(m_strFolder) : platform::Error::kNone;
}

platform::Error COutputFlush::BeforeQuestion(const platform::File& file) const {
    return file.SyncFileSystem();
}

platform::Error COutputFlush::BeforeEnd(const platform::File& file) const {
    if (!m_bFlush) return platform::Error::kNone;
    // syncfs alone would do on a disk, but not on every file system: FUSE passes only fsync on
    // to its server.
    platform::Error error = file.SyncData();
    // The first error ends the chain and is the one returned.
    if (error == platform::Error::kNone) error = platform::SyncFolder(m_strFolder);
    if (error == platform::Error::kNone) error = file.SyncFileSystem();
    return error;
}
