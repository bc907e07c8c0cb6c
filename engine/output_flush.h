#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/removable_media.h"

namespace platform {
class File;
}

// When a run brings what it wrote to the disk. On a medium that can leave the machine (a USB
// stick, an SD card), everything is on the disk before the run is reported ended, each piece's
// write-back started as soon as the piece is whole so that the last wait is short. On other
// file systems that is left to the kernel's write-back, as split and cat leave it: a flush
// there costs the disk's whole write time and buys nothing. Before a question that invites
// changing the disk (a full disk, a file that cannot be opened) what was written is flushed
// on any medium and whatever the choice: the user may take the disk out then.
class COutputFlush {
public:
    // As stored in the profile.
    enum class Mode { kAutomatic = 0, kAlways = 1, kNever = 2 };

    // A stored choice; automatic for a number that names none.
    static Mode ModeOf(int stored);
    // Where the automatic choice looks; tests give it a system tree of their own.
    static platform::RemovableMedia m_media;

    // Decides by the user's choice for the file system that holds folder, where the run
    // writes.
    void Decide(Mode mode, const std::string& folder);
    bool Flushes() const { return m_bFlush; }
    // length bytes from offset of file are whole: their write-back starts now where the rule
    // flushes. A hint; on any thread.
    void Written(const platform::File& file, std::uint64_t offset, std::uint64_t length) const;
    // Before a question that invites changing the disk: all of file's file system.
    platform::Error BeforeQuestion(const platform::File& file) const;
    // Before the run is reported ended: all of file's file system, where the rule flushes.
    platform::Error BeforeEnd(const platform::File& file) const;

private:
    bool m_bFlush = true;
};
