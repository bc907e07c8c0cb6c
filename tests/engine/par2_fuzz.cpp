// libFuzzer target: fuzzed recovery data checked and repaired against a small set of pieces
// in a folder of its own. The input is a mode byte, then the index and the volumes, split at
// kVolumeMarker. The mode byte: bits 0-2 the piece harmed (5 to 7: none), bit 3 deleted
// rather than damaged, bit 4 the packets' digests kept as given (else every packet whose
// length fits is given its right digest, so that the fuzzer gets past them), bits 5-7 the
// eighths of the index a bounded scan of it may read.
// Whatever the data say, the check and the repair may write only the set's numbered pieces
// (x.000, x.001, ...): every other file in the folder stays as it was, nothing else appears
// there (no temporary is left behind), and nothing outside the folder changes. A bounded scan
// finds the packets an unbounded one finds within its bound, in order.
// The seeds are sets of the pieces made here, by kestrup-cli cut --recovery 30% --size 300 and
// by par2 create, each with a piece harmed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/checksums/md5.h"
#include "engine/recovery/par2_packet.h"
#include "engine/recovery/recovery_check.h"
#include "tests/engine/fuzz_support.h"
#include "tests/support/temp_dir.h"

using fuzz_support::Fail;
using fuzz_support::ListFiles;
using fuzz_support::ReadFile;

namespace {

constexpr char kFolder[] = "set";
constexpr char kCanary[] = "canary";
constexpr std::string_view kVolumeMarker = "\n--next volume--\n";
constexpr std::size_t kPieces = 5;
constexpr std::size_t kPieceSize = 300;
constexpr std::size_t kMostVolumes = 8;

void MakeFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot make " + path);
    const bool whole = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    if (!whole) Fail("cannot write " + path);
}

std::string PieceName(std::size_t i) {
    std::string digits = std::to_string(i);
    return "x." + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits;
}

// Piece i: byte j is (37 i + 11 j + j^2) mod 251, so that no slice of one is found in another.
std::string PieceBytes(std::size_t i) {
    std::string bytes(kPieceSize, '\0');
    for (std::size_t j = 0; j < kPieceSize; ++j) {
        bytes[j] = static_cast<char>((37 * i + 11 * j + j * j) % 251);
    }
    return bytes;
}

// A numbered piece of the set: x. and three digits or more.
bool IsPieceName(const std::string& name) {
    return name.size() >= 5 && name.compare(0, 2, "x.") == 0 &&
           std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives every packet whose length fits in bytes the digest its bytes have; the last first,
// so that a packet holding others is digested with theirs already right.
void FixDigests(std::string& bytes) {
    const std::string_view magic("PAR2\0PKT", 8);
    std::vector<std::size_t> starts;
    for (std::size_t at = bytes.find(magic); at != std::string::npos;
         at = bytes.find(magic, at + 1)) {
        starts.push_back(at);
    }
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        const std::size_t at = *start;
        if (bytes.size() - at < CPar2Packet::kHeaderSize) continue;
        const std::uint64_t length = CPar2Packet::GetNumber(bytes, at + 8, 8);
        if (length < CPar2Packet::kHeaderSize || length > bytes.size() - at) continue;
        const CMd5::Digest digest = CMd5::Of(bytes.data() + at + 32, std::size_t(length) - 32);
        bytes.replace(at + 16, digest.size(), reinterpret_cast<const char*>(digest.data()),
                      digest.size());
    }
}

bool SamePacket(const CPar2Packet::Found& a, const CPar2Packet::Found& b) {
    return a.setId == b.setId && a.type == b.type && a.bodyOffset == b.bodyOffset &&
           a.bodyLength == b.bodyLength && a.body == b.body && a.exponent == b.exponent;
}

std::uint64_t Start(const CPar2Packet::Found& packet) {
    return packet.bodyOffset - CPar2Packet::kHeaderSize;
}

std::uint64_t Finish(const CPar2Packet::Found& packet) {
    return packet.bodyOffset + packet.bodyLength;
}

// A bounded scan finds, in order, the packets an unbounded one finds up to the first that
// runs past the bound (all of them unless it stopped short of its bound), then perhaps
// packets within that one, which the bounded scan looked into. None runs past the bound.
void CheckBoundedScan(const std::string& path, std::uint64_t size, std::uint64_t most) {
    std::vector<CPar2Packet::Found> all, bounded;
    if (!CPar2Packet::Scan(path, all)) Fail("cannot scan " + path);
    const CPar2Packet::ScanResult result = CPar2Packet::Scan(path, bounded, {most, nullptr});
    using End = CPar2Packet::ScanResult::End;
    if (result.end == End::kStopped || result.end == End::kUnreadable) Fail("scan did not end");
    if (size > most && result.end == End::kWhole) Fail("a bounded scan read a longer file whole");
    std::size_t before = 0;
    while (before < all.size() && Finish(all[before]) <= most) ++before;
    if (result.end == End::kWhole && bounded.size() < before) Fail("a bounded scan missed packets");
    for (std::size_t i = 0; i < bounded.size(); ++i) {
        if (Finish(bounded[i]) > most) Fail("a bounded scan took a packet past its bound");
        if (i < before ? !SamePacket(bounded[i], all[i])
                       : before == all.size() || Start(bounded[i]) <= Start(all[before])) {
            Fail("a bounded scan found other packets");
        }
    }
}

// A base folder holding the set's folder and the canary's, made once per process.
struct Place {
    test_support::TempDir base{fuzz_support::FastTempRoot()};
    std::string folder = base / kFolder;
    std::string canary = base / kCanary;
    std::map<std::string, std::string> canaryFiles;

    Place() {
        if (::mkdir(folder.c_str(), 0700) != 0 || ::mkdir(canary.c_str(), 0700) != 0) {
            Fail("cannot set up " + base.Path());
        }
        // The names of the set's own files, so that a path that leaves the folder finds them.
        for (const std::string name : {"x.000", "x.002", "x.par2", "x.kpl"}) {
            MakeFile(canary + "/" + name, "\x7f<outside the set's folder>\x7f" + name);
        }
        canaryFiles = ListFiles(canary);
    }

    void Empty() const {
        for (const auto& [name, bytes] : ListFiles(folder)) {
            if (::unlink((folder + "/" + name).c_str()) != 0) Fail("cannot remove " + name);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Place place;
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t marker = input.find(kVolumeMarker, from);
        if (marker == std::string_view::npos || parts.size() == kMostVolumes) {
            parts.emplace_back(input.substr(from));
            break;
        }
        parts.emplace_back(input.substr(from, marker - from));
        from = marker + kVolumeMarker.size();
    }
    if ((mode & 0x10) == 0) {
        for (std::string& part : parts) FixDigests(part);
    }

    place.Empty();
    const std::size_t harmed = mode & 7;
    for (std::size_t i = 0; i < kPieces; ++i) {
        std::string bytes = PieceBytes(i);
        if (i == harmed) {
            if (mode & 8) continue;
            bytes[kPieceSize / 3] = static_cast<char>(bytes[kPieceSize / 3] ^ 0x20);
        }
        MakeFile(place.folder + "/" + PieceName(i), bytes);
    }
    MakeFile(place.folder + "/x.kpl", "the log is no piece: it stays as it is\n");
    const std::string index = place.folder + "/x.par2";
    MakeFile(index, parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        MakeFile(place.folder + "/x.vol" + std::to_string(i) + ".par2", parts[i]);
    }
    const std::map<std::string, std::string> before = ListFiles(place.folder);

    CheckBoundedScan(index, parts[0].size(), parts[0].size() * ((mode >> 5) + 1) / 8);
    CRecoveryCheck check;
    if (check.Load(index) == CRecoveryCheck::LoadResult::kRead) {
        check.Verify(1);
        std::string error;
        check.Repair(1, error);
    }

    // Outside: only what was there, unchanged.
    std::map<std::string, std::string> outside = ListFiles(place.base.Path(), {kFolder, kCanary});
    if (outside != std::map<std::string, std::string>{{kFolder, {}}, {kCanary, {}}} ||
        ListFiles(place.canary) != place.canaryFiles) {
        Fail("wrote outside the set's folder");
    }
    // Inside: only numbered pieces changed or added, and the backups of the pieces that were
    // replaced (x.003.1 holding what x.003 held); nothing removed.
    const std::map<std::string, std::string> after = ListFiles(place.folder);
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        const std::size_t dot = name.rfind('.');
        const auto piece =
            dot == std::string::npos ? before.end() : before.find(name.substr(0, dot));
        const bool backup = was == before.end() && IsPieceName(name.substr(0, dot)) &&
                            piece != before.end() && piece->second == bytes;
        if (was == before.end() && !IsPieceName(name) && !backup)
            Fail("made a file that is no piece: " + name);
        if (was != before.end() && was->second != bytes && !IsPieceName(name)) {
            Fail("changed a file that is no piece: " + name);
        }
    }
    for (const auto& [name, bytes] : before) {
        if (!after.count(name)) Fail("removed " + name);
    }
    return 0;
}
