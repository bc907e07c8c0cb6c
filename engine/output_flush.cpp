/*
 * Reduces the user's choice and the output folder to one flag, which Written and BeforeEnd obey
 * and BeforeQuestion ignores. Decide belongs before the first write; until it has run, the object
 * flushes.
 */
#include "engine/output_flush.h"

#include "platform/file.h"

platform::RemovableMedia COutputFlush::m_media;

COutputFlush::Mode COutputFlush::ModeOf(int stored) {
    switch (stored) {
        case static_cast<int>(Mode::kAlways):
            return Mode::kAlways;
        case static_cast<int>(Mode::kNever):
            return Mode::kNever;
        // The stored 0 arrives here as well as numbers that name no mode.
        default:
            return Mode::kAutomatic;
    }
}

void COutputFlush::Decide(Mode mode, const std::string& folder) {
    switch (mode) {
        case Mode::kAlways:
            m_bFlush = true;
            break;
        case Mode::kNever:
            m_bFlush = false;
            break;
        case Mode::kAutomatic:
            // An empty folder means the current one, which has to be looked up as ".".
            m_bFlush = m_media.Holds(folder.empty() ? "." : folder);
            break;
    }
}

void COutputFlush::Written(const platform::File& file, std::uint64_t offset,
                           std::uint64_t length) const {
    if (m_bFlush) file.StartWriteBack(offset, length);
}

platform::Error COutputFlush::BeforeQuestion(const platform::File& file) const {
    return file.SyncFileSystem();
}

platform::Error COutputFlush::BeforeEnd(const platform::File& file) const {
    return m_bFlush ? file.SyncFileSystem() : platform::Error::kNone;
}
