#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/removable_media.h"

namespace platform {
class File;
}

// When a run brings what it wrote to the disk. On a medium that can leave the machine (a USB
// stick, an SD card), everything is on the disk before the run is reported ended, and a file
// is on it before its name is: each piece's write-back starts as soon as the piece is whole,
// its data are synced before it is renamed into place, and the folder after the renames, so
// that a medium pulled or a power cut at any moment leaves every name standing for whole
// bytes. On other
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
    // Decides by the user's choice for the file system that holds folder, where the run
    // writes (its names, its files); the automatic choice asks media.
    void Decide(Mode mode, const std::string& folder, const platform::RemovableMedia& media);
    bool Flushes() const { return m_bFlush; }
    // length bytes from offset of file are whole: their write-back starts now where the rule
    // flushes. A hint; on any thread.
    void Written(const platform::File& file, std::uint64_t offset, std::uint64_t length) const;
    // file is whole and about to take its name: its data are on the disk first, where the rule
    // flushes. On any thread.
    platform::Error BeforeName(const platform::File& file) const;
    // Names were given (renamed into place) in the run's folder: they reach the disk, in the
    // order given, before any later name is, where the rule flushes.
    platform::Error NamesGiven() const;
    // Before a question that invites changing the disk: all of file's file system.
    platform::Error BeforeQuestion(const platform::File& file) const;
    // Before the run is reported ended, where the rule flushes: file's data, the folder's
    // names, and all of file's file system.
    platform::Error BeforeEnd(const platform::File& file) const;

private:
    bool m_bFlush = true;
    std::string m_strFolder = ".";
};
