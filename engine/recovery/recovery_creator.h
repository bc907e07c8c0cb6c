#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/checksums/md5.h"
#include "engine/recovery/par2_index.h"
#include "engine/recovery/recovery_memory.h"
#include "engine/recovery/region_combiner.h"
#include "platform/file.h"

class CRunProgress;

// Makes the recovery data of a set of files in the PAR2 format: the index (main, file
// description, slice checksum and creator packets) and volumes of recovery blocks with the
// exponents 0, 1, ... The files are planned first (name, length and the digest of their first
// 16 KiB fix their ids, and the ids fix the order of the input slices), then read in any
// order, each once, while the blocks are computed on the combiner's threads. Blocks that do not
// all fit in the memory given are computed in groups: the first while the files are read, each
// further one, as the volumes are written, from the files read again.
class CRecoveryCreator {
public:
    struct Planned {
        std::string name;  // as the index names it: a file name in the set's folder
        std::uint64_t length = 0;
        CMd5::Digest md5Head{};
    };

    // Why files could not be added or the data written.
    struct Problem {
        enum class Kind {
            kNone,
            kNotAsPlanned,  // a file is not the one planned: its data is to be computed again
            kUnreadable,    // path could not be read: error is the errno
            kUnwritable,    // path could not be written: error is the errno
            kOutOfMemory,
            kStopped,  // the progress said to stop
            kChanged,  // path read again is not what its slices' checksums say
        };
        Kind kind = Kind::kNone;
        std::string path;
        int error = 0;
    };

    // The bytes a recovery slice packet adds to its data.
    static constexpr std::size_t kPacketOverhead = 68;
    static constexpr std::size_t kMostSlices = 32768;
    static constexpr std::uint64_t kSectorSize = 4096;
    static constexpr std::uint64_t kPar2Slices = 2000;
    static const char kCreator[];

    // A plan of the file at path (reads its first 16 KiB); false when it cannot be read.
    static bool Plan(const std::string& path, const std::string& name, Planned& planned);
    // A slice size for files of these lengths whose volumes should each fit in volumeLimit
    // bytes: wanted (rounded up to a multiple of 4) when not 0, else no larger than par2 picks
    // for them by default (the least that gives kPar2Slices slices) nor smaller than a sector, and
    // where it can, one that the longest file (a piece) is a whole number of and that is a whole
    // number of sectors or of which a sector is. At most half the longest file and of
    // volumeLimit, so that a volume holds a block and room beside it; larger when the set
    // would have more than kMostSlices slices.
    static std::uint64_t ChooseSliceSize(const std::vector<std::uint64_t>& lengths,
                                         std::uint64_t volumeLimit, std::uint64_t wanted = 0);
    // Recovery blocks for percent of the slices, at least 1.
    static std::size_t BlocksFor(std::size_t slices, unsigned percent);

    // How recovery blocks are computed within a memory bound: perGroup outputs at once beside
    // inFlight input blocks, in groups groups.
    struct Grouping {
        std::size_t perGroup = 0;
        std::size_t inFlight = 0;
        std::size_t groups = 0;
    };
    // The fewest groups whose outputs and inputs in flight fit in memory bytes (never fewer
    // than one output beside one input), then as many inputs in flight as are left room for,
    // at most CRegionCombiner::kMostInFlight.
    static Grouping Group(std::size_t blocks, std::uint64_t blockSize, std::uint64_t memory);

    // memory: the bytes the blocks may take at once (Group). readers: the threads that read
    // the files again for each further group.
    CRecoveryCreator(const std::vector<Planned>& files, std::uint64_t sliceSize,
                     std::size_t recoveryBlocks, unsigned threads,
                     std::uint64_t memory = kRecoveryMemory, unsigned readers = 1);

    // Reads planned file index from path; several files may be read at once, each once, on
    // any thread. False when it cannot be read, is not as planned, or the work is stopped:
    // FirstProblem says which.
    bool AddFile(std::size_t index, const std::string& path);
    // Waits until every file added is in the blocks, telling progress of the slices combined
    // meanwhile (CRegionCombiner::Finish); false when stopped or a file is missing.
    bool Finish(CRunProgress& progress);
    // Drops the work from any thread: AddFile and Finish return false.
    void Stop();
    // Whether Write brings each file's data to the disk before its name (where the run
    // flushes).
    void SyncBeforeName(bool sync) { m_bSyncBeforeName = sync; }
    // How the recovery blocks go into volumes: each volume's count in order, and in how many
    // volumes each packet of the index is (0: the whole index in every volume).
    struct Volumes {
        std::vector<std::size_t> blocks;
        std::size_t copies = 0;
    };
    // Volumes of 1, 2, 4... blocks, as par2 makes them, each within volumeLimit bytes with its
    // share of the index where a block leaves room for one; each index packet in about log2 of
    // their number of volumes, fewer (at least two, or one where only one keeps to the bound)
    // where the recovery files would then pass (percent + 1) % of setBytes; percent 0 sets no
    // such bound.
    Volumes PlanVolumes(unsigned percent, std::uint64_t setBytes, std::uint64_t volumeLimit) const;
    // After every file: writes base.par2 and the volumes base.volNNN+MM.par2 as planned, each
    // whole or not at all; names what it wrote. Each further group reads the files again, its
    // slices checked against the checksums of the first read and told to progress as they are
    // combined; the volumes are written as their blocks are ready. Every volume carries the creator
    // packet and its share of the index: the packets laid end to end copies times over and the row
    // cut evenly, so that a packet's copies are in that many volumes. False, with nothing written,
    // when a file could not be written or progress said to stop; progress is told the bytes of each
    // block written.
    bool Write(const std::string& base, const Volumes& volumes, std::vector<std::string>& written,
               CRunProgress& progress);
    // The same, blocksPerVolume blocks a volume, each packet of the index in two volumes
    // (withIndex: the whole index in each), stopped only by termination.
    bool Write(const std::string& base, std::size_t blocksPerVolume, bool withIndex,
               std::vector<std::string>& written);
    // The first problem met; kNone while there is none.
    Problem FirstProblem() const;
    // Tells progress of the bytes of the slices combined that no call of Tell, Finish or Write
    // has told yet (CRegionCombiner::Tell); from any thread.
    void Tell(CRunProgress& progress) { m_combiner->Tell(progress); }
    std::uint64_t SlicesTold() const { return m_combiner->InputsTold(); }
    // The groups the blocks are computed in: the files are read Groups() times.
    std::size_t Groups() const { return m_grouping.groups; }

    // Whether the file at path is recovery data a cut of the pieces stem.NNN (stem: a file
    // name, no folder) wrote: packets one after another from its start, our creator packet
    // among them, every file description naming one of those pieces. Reads the headers and
    // the small packets only, never a recovery slice's data; a file of more packets or small
    // bytes than a cut writes, or one that cannot be read, is not.
    static bool WrittenFor(const std::string& path, const std::string& stem);

    const CPar2Index& Index() const { return m_index; }
    std::size_t SliceCount() const { return m_index.TotalSlices(); }
    std::size_t RecoveryBlocks() const { return m_nRecoveryBlocks; }

private:
    // A file of the recovery data while its blocks are written, under a temporary name.
    struct Output {
        platform::File file;
        std::string path;
        std::string temporary;
    };

    // Each volume's packets of the index besides the creator's: indexes into packets (main,
    // then each file's description and checksums, then the creator).
    static std::vector<std::vector<std::size_t>> Shares(const std::vector<std::string>& packets,
                                                        std::size_t volumes, std::size_t copies);
    bool Open(Output& output, const std::string& path, const std::string& head);
    bool PutBlock(Output& output, std::size_t exponent, CRunProgress& progress);
    // Ends the file and gives it its name; false, with the temporary gone, when it cannot.
    bool Close(Output& output, const std::string& tail);
    void Discard(Output& output);
    // The blocks of group group from every file read again; false when one is not as it was,
    // cannot be read, or progress said to stop.
    bool ComputeGroup(std::size_t group, CRunProgress& progress);
    bool ReadAgain(std::size_t index, CRunProgress& progress);
    // The coefficients of slice for the current group's outputs.
    std::vector<std::uint16_t> Coefficients(std::size_t slice) const;
    void Note(Problem problem);

    CPar2Index m_index;
    std::vector<std::size_t> m_order;  // planned index -> index in m_index.m_files
    std::vector<bool> m_claimed;       // guarded by m_mutex, as m_added
    std::vector<bool> m_added;
    std::vector<std::uint16_t> m_bases;  // each input slice's base constant
    std::vector<std::string> m_paths;    // each planned file's, as added
    std::size_t m_nRecoveryBlocks;
    Grouping m_grouping;
    unsigned m_nThreads;
    unsigned m_nReaders;
    std::size_t m_nFirst = 0;  // the exponent of the current group's first output
    std::unique_ptr<CRegionCombiner> m_combiner;
    mutable std::mutex m_mutex;
    Problem m_problem;  // guarded by m_mutex
    bool m_bSyncBeforeName = false;
};
