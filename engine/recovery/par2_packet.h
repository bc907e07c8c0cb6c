#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/checksums/md5.h"

class CRunProgress;

// The packets of a PAR2 file: a 64-byte header ("PAR2\0PKT", the packet's length, the MD5 of
// everything after that digest, the recovery set's id and the packet's type) and a body whose
// length is a multiple of 4. Numbers are little-endian.
class CPar2Packet {
public:
    using Id = CMd5::Digest;
    using Type = std::array<char, 16>;

    static constexpr std::size_t kHeaderSize = 64;
    static const Type kMain;
    static const Type kFileDescription;
    static const Type kSliceChecksums;
    static const Type kRecoverySlice;
    static const Type kCreator;

    // A packet found in a file whose digest matched.
    struct Found {
        Id setId{};
        Type type{};
        std::uint64_t bodyOffset = 0;  // in the file
        std::uint64_t bodyLength = 0;
        std::string body;            // empty for a recovery slice, whose data stays in the file
        std::uint32_t exponent = 0;  // of a recovery slice
    };

    // A whole packet.
    static std::string Make(const Id& setId, const Type& type, std::string_view body);
    // The header and exponent of a recovery slice packet whose data (size bytes, a multiple
    // of 4) follows them.
    static std::string MakeRecoveryHead(const Id& setId, std::uint32_t exponent, const void* data,
                                        std::size_t size);

    // How much of a file a scan may look at.
    struct Limits {
        // The bytes from the start worth reading: a packet that runs past them is passed
        // over unread, and nothing after them is looked at.
        std::uint64_t most = UINT64_MAX;
        // Told of the bytes read and asked whether to stop, every MiB or so; nullptr stops
        // only on termination.
        CRunProgress* progress = nullptr;
    };

    struct ScanResult {
        enum class End {
            kWhole,       // the whole file was looked at
            kBounded,     // the file holds more than was worth reading: the rest was skipped
            kStopped,     // a stop came first
            kUnreadable,  // the file cannot be opened
        };
        End end = End::kWhole;
        // False when the file cannot be read.
        explicit operator bool() const { return end != End::kUnreadable; }
    };

    // Every intact packet of a file, in file order. A packet whose digest or length does not
    // hold is passed over, and the search goes on at the next "PAR2\0PKT" after its start.
    // Holes of a sparse file are not read.
    static ScanResult Scan(const std::string& path, std::vector<Found>& packets,
                           const Limits& limits);
    static ScanResult Scan(const std::string& path, std::vector<Found>& packets);

    static void PutNumber(std::string& out, std::uint64_t value, int bytes);
    static std::uint64_t GetNumber(std::string_view in, std::size_t offset, int bytes);
};
