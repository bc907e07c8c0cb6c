#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/par2_index.h"

// Verifies the files of a PAR2 recovery set against its index and rebuilds the missing or
// damaged ones from the recovery blocks of the volumes beside it. A file's slices are checked
// where they stand; each slice that matches its checksums is used as it is. A rebuilt file is
// written under a temporary name beside it and put in its place once its digest is right.
class CRecoveryCheck {
public:
    enum class LoadResult { kRead, kMissing, kUnusable };
    enum class FileState { kOk, kDamaged, kMissing };

    struct FileReport {
        std::string name;
        std::string path;
        FileState state = FileState::kMissing;
        std::size_t goodSlices = 0;
        std::vector<bool> good;  // per slice
    };

    struct Report {
        std::vector<FileReport> files;  // in the index's order
        std::size_t missingSlices = 0;
        std::size_t recoveryBlocks = 0;  // intact, of distinct exponents
        // Every file as the index has it (a file may be longer with every slice intact).
        bool Whole() const;
        bool Repairable() const { return missingSlices <= recoveryBlocks; }
        // How many more recovery blocks a repair needs.
        std::size_t Needed() const {
            return missingSlices > recoveryBlocks ? missingSlices - recoveryBlocks : 0;
        }
    };

    // The index beside a log file: movie.par2 for movie.kpl, else movie.kpl.par2 when only
    // that one is there; empty when neither is.
    static std::string IndexFor(const std::string& logPath);

    // Whether every file the index at indexPath names is there with its length: read from
    // the index alone, without the volumes or the files' bytes. True when the index cannot
    // be read (there is nothing to offer then).
    static bool LooksWhole(const std::string& indexPath);

    // What a join finds before it starts: the set of the index beside the log (or first
    // piece) logPath, loaded and verified when a piece is missing or not of its length;
    // nullptr when there is no such index, it cannot be read, or the set is whole.
    static std::unique_ptr<CRecoveryCheck> CheckBeforeJoin(const std::string& logPath,
                                                           unsigned threads);

    // Reads the index and every volume of its name in its folder (movie.par2, movie.*.par2).
    LoadResult Load(const std::string& indexPath);
    // Checks every file of the set, several at once.
    const Report& Verify(unsigned threads);
    // After Verify: rebuilds every missing or damaged file. True when the set is whole
    // afterwards; otherwise error says why.
    bool Repair(unsigned threads, std::string& error);

    const Report& GetReport() const { return m_report; }
    const CPar2Index& Index() const { return m_index; }

private:
    struct Recovery {
        std::string path;
        std::uint64_t dataOffset = 0;
        std::uint32_t exponent = 0;
    };

    void CheckFile(std::size_t index, FileReport& report) const;
    bool WriteFile(std::size_t index, const std::vector<std::size_t>& missing,
                   const class CRegionCombiner& rebuilt, std::string& error) const;

    std::string m_strFolder;  // with its separator
    CPar2Index m_index;
    std::vector<Recovery> m_recovery;  // by exponent
    Report m_report;
};
