#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/md5.h"
#include "engine/par2_index.h"
#include "engine/region_combiner.h"

// Makes the recovery data of a set of files in the PAR2 format: the index (main, file
// description, slice checksum and creator packets) and volumes of recovery blocks with the
// exponents 0, 1, ... The files are planned first (name, length and the digest of their first
// 16 KiB fix their ids, and the ids fix the order of the input slices), then read in any
// order, each once, while the blocks are computed on the combiner's threads.
class CRecoveryCreator {
public:
    struct Planned {
        std::string name;  // as the index names it: a file name in the set's folder
        std::uint64_t length = 0;
        CMd5::Digest md5Head{};
    };

    // The bytes a recovery slice packet adds to its data.
    static constexpr std::size_t kPacketOverhead = 68;
    static constexpr std::size_t kMostSlices = 32768;
    static const char kCreator[];

    // A plan of the file at path (reads its first 16 KiB); false when it cannot be read.
    static bool Plan(const std::string& path, const std::string& name, Planned& planned);
    // A slice size for files of these lengths whose volumes should each fit in volumeLimit
    // bytes: half the longest file (rounded up to a multiple of 4), so that a volume holds one
    // block and room beside it for a copy of the index, and larger when the set would have
    // more than kMostSlices slices.
    static std::uint64_t ChooseSliceSize(const std::vector<std::uint64_t>& lengths,
                                         std::uint64_t volumeLimit);
    // Recovery blocks for percent of the slices, at least 1.
    static std::size_t BlocksFor(std::size_t slices, unsigned percent);

    CRecoveryCreator(const std::vector<Planned>& files, std::uint64_t sliceSize,
                     std::size_t recoveryBlocks, unsigned threads);

    // Reads planned file index from path; several files may be read at once, each once. False
    // when it cannot be read or is not as planned.
    bool AddFile(std::size_t index, const std::string& path);
    // After every file: writes base.par2 and the volumes base.volNNN+MM.par2 of
    // blocksPerVolume blocks each (the index copied into each when withIndex), each whole or
    // not at all; names what it wrote. False when a file could not be written.
    bool Write(const std::string& base, std::size_t blocksPerVolume, bool withIndex,
               std::vector<std::string>& written);

    const CPar2Index& Index() const { return m_index; }
    std::size_t SliceCount() const { return m_index.TotalSlices(); }
    std::size_t RecoveryBlocks() const { return m_combiner.Outputs(); }
    std::size_t MostBlocksHeld() const { return m_combiner.MostBlocks(); }

    // The name of the volume that starts at exponent first and holds count blocks.
    static std::string VolumeName(const std::string& base, std::size_t first, std::size_t count,
                                  std::size_t total);

private:
    bool WriteFile(const std::string& path, const std::string& head, std::size_t first,
                   std::size_t count, const std::string& tail);

    CPar2Index m_index;
    std::vector<std::size_t> m_order;  // planned index -> index in m_index.m_files
    std::vector<bool> m_claimed;       // guarded by m_mutex, as m_added
    std::vector<bool> m_added;
    std::vector<std::uint16_t> m_logs;  // of each input slice's base constant
    CRegionCombiner m_combiner;
    std::mutex m_mutex;
};
