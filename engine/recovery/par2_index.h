#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/checksums/md5.h"
#include "engine/recovery/par2_packet.h"

// What a PAR2 index holds about a recovery set: the slice size and, for each file, its id,
// digests, length, name and the MD5 and CRC-32 of each slice (the last one padded with
// zeros). The files are in the main packet's order, which is the order of the input slices
// the recovery blocks are computed from.
class CPar2Index {
public:
    using Id = CPar2Packet::Id;

    struct Slice {
        CMd5::Digest md5{};
        std::uint32_t crc = 0;
        bool operator==(const Slice&) const = default;
    };

    struct File {
        Id id{};
        CMd5::Digest md5{};
        CMd5::Digest md5Head{};  // of the first 16 KiB
        std::uint64_t length = 0;
        std::string name;
        std::vector<Slice> slices;
    };

    static constexpr std::size_t kHeadSize = 16384;
    // PAR2 has a base constant for this many input slices, and no more.
    static constexpr std::size_t kMostSlices = 32768;
    // A file's name is one component of a path.
    static constexpr std::size_t kLongestName = 255;
    // Copies of the critical packets worth reading from one file: par2 puts about log2 of a
    // volume's blocks plus one in each volume.
    static constexpr std::uint64_t kCriticalCopies = 16;

    std::uint64_t m_nSliceSize = 0;
    std::vector<File> m_files;
    Id m_setId{};

    // A file's id: the MD5 of its head's digest, its length and its name.
    static Id FileId(const CMd5::Digest& md5Head, std::uint64_t length, const std::string& name);
    // The order file ids are listed in: compared from their last byte.
    static bool IdBefore(const Id& a, const Id& b);
    // The constant input slice n is multiplied by: 2 to the n-th power that is prime to 65535.
    static std::vector<std::uint16_t> BaseConstants(std::size_t count);
    // What an input slice of that base constant is multiplied by in the recovery block of that
    // exponent: base to the exponent, the one coefficient of the code.
    static std::uint16_t Coefficient(std::uint16_t base, std::uint32_t exponent);

    std::uint64_t SliceCount(const File& file) const;
    std::size_t TotalSlices() const;
    // The number of the first input slice of file index.
    std::size_t FirstSlice(std::size_t index) const;

    // Puts the files in id order and sets the set's id from the main packet they give.
    void Seal();
    // The main, file description, slice checksum and creator packets.
    std::string Packets(const std::string& creator) const;
    std::string CreatorPacket(const std::string& creator) const;

    // The most bytes worth reading from a file that may hold a set's index, before the set is
    // known: a few copies of the critical packets of the largest set there can be.
    static std::uint64_t MostIndexBytes();
    // The most bytes worth reading from a volume of this set: a recovery block for each input
    // slice (a repair needs no more) and copies of the set's critical packets.
    std::uint64_t MostVolumeBytes() const;

    // Takes the set from packets (of any files); the set named by the first intact main
    // packet. False when a main packet, or a description or the checksums of one of its files,
    // is not among them, or the set has more slices than PAR2 can protect.
    bool Read(const std::vector<CPar2Packet::Found>& packets);

private:
    std::string MainBody() const;
    // The bytes of the main, description and slice checksum packets of files files with
    // names of nameBytes and slices slices in all.
    static std::uint64_t CriticalBytes(std::uint64_t files, std::uint64_t nameBytes,
                                       std::uint64_t slices);
};
