/*
 * Writes PAR2 packets and finds the intact ones in a file that may be damaged, cut short or
 * sparse. Scan looks for a magic, reads the header behind it, checks the length and then the MD5;
 * a good packet is recorded and jumped over, a bad one is searched through for the next magic. Its
 * reads go through one Reader, whose window, byte budget and stop flag are shared by the search,
 * the header reads and the digests, so that work and memory stay bounded whatever lengths the file
 * claims.
 */
#include "engine/recovery/par2_packet.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/recovery/run_progress.h"
#include "platform/file.h"

namespace {

constexpr char kMagic[8] = {'P', 'A', 'R', '2', '\0', 'P', 'K', 'T'};
constexpr std::size_t kChunk = std::size_t{1} << 20;
// A description packet larger than this is taken for damage rather than held in memory.
constexpr std::uint64_t kLargestBody = std::uint64_t{256} << 20;

// The text must be exactly 16 characters, zeros included; the 17th element is the literal's own
// terminator and is dropped.
constexpr CPar2Packet::Type MakeType(const char (&text)[17]) {
    CPar2Packet::Type type{};
    for (std::size_t i = 0; i < type.size(); ++i) type[i] = text[i];
    return type;
}

std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

// Reads a file below a bound and within a budget of bytes, through a window that keeps the
// last chunk read, so that the search, a packet's header and its digest share their reads.
struct Reader {
    platform::File& file;
    std::uint64_t end;     // the bound, or the file's size when that is less
    std::uint64_t budget;  // bytes that may still be read
    CRunProgress& progress;
    std::vector<char> window = std::vector<char>(kChunk);
    // The window holds windowSize bytes of the file from offset windowAt on; a size of 0 means it
    // holds nothing.
    std::uint64_t windowAt = 0;
    std::size_t windowSize = 0;
    std::uint64_t unreported = 0;
    bool stopped = false;
    bool spent = false;

    // Once stopped or spent is set, Fill reads nothing more, which ends the loops built on it.
    bool Halted() const { return stopped || spent; }

    void Report() {
        if (unreported > 0) progress.AddBytes(unreported);
        unreported = 0;
    }

    // The window from offset up to limit, or nothing when offset is not in it.
    std::string_view Cached(std::uint64_t offset, std::uint64_t limit) const {
        if (offset < windowAt || offset >= windowAt + windowSize) return {};
        return {window.data() + (offset - windowAt),
                static_cast<std::size_t>(std::min(windowAt + windowSize, limit) - offset)};
    }

    // A chunk read from offset up to limit.
    std::string_view Fill(std::uint64_t offset, std::uint64_t limit) {
        // Emptied first, so that a refused or failed read leaves no stale bytes for Cached to hand
        // out.
        windowSize = 0;
        if (Halted()) return {};
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, limit - offset));
        if (size > budget) {
            spent = true;
            return {};
        }
        if (!file.ReadExactly(window.data(), size, offset)) return {};
        budget -= size;
        windowAt = offset;
        windowSize = size;
        unreported += size;
        // Progress is passed on, and a stop noticed, about once per 1 MiB read.
        if (unreported >= kChunk) {
            Report();
            stopped = progress.Stopped();
        }
        return {window.data(), size};
    }

    // Bytes from offset up to limit: the window's when it holds a header's worth of them.
    std::string_view View(std::uint64_t offset, std::uint64_t limit) {
        const std::string_view cached = Cached(offset, limit);
        // A short remainder at the window's end is read again together with what follows, so a
        // header comes in one piece; near limit, the fewer bytes that are left will do.
        if (cached.size() >= std::min<std::uint64_t>(CPar2Packet::kHeaderSize, limit - offset)) {
            return cached;
        }
        return Fill(offset, limit);
    }

    bool Read(void* buffer, std::size_t size, std::uint64_t offset) {
        auto* to = static_cast<char*>(buffer);
        const std::uint64_t limit = offset + size;
        while (offset < limit) {
            const std::string_view part = View(offset, limit);
            if (part.empty()) return false;
            std::memcpy(to, part.data(), part.size());
            to += part.size();
            offset += part.size();
        }
        return true;
    }

    // The same walk as Read without a buffer, so a body of any size costs no more memory than the
    // window.
    bool Digest(std::uint64_t offset, std::uint64_t size, CMd5& md5) {
        const std::uint64_t limit = offset + size;
        while (offset < limit) {
            const std::string_view part = View(offset, limit);
            if (part.empty()) return false;
            md5.Update(part.data(), part.size());
            offset += part.size();
        }
        return true;
    }

    // The offset of the next magic at or after from, or end when there is none. A magic
    // holds bytes other than zero on both sides of its one zero, so none lies across a hole.
    std::uint64_t FindMagic(std::uint64_t from) {
        while (from + sizeof kMagic <= end) {
            std::string_view part = Cached(from, end);
            if (part.size() < std::min<std::uint64_t>(CPar2Packet::kHeaderSize, end - from)) {
                // Too little is left in the window: holes are skipped, and a chunk is read from
                // the next data up to the next hole.
                from = file.NextData(from);
                if (from >= end || end - from < sizeof kMagic) return end;
                const std::uint64_t limit = std::min(end, file.NextHole(from));
                if (limit - from < sizeof kMagic) {
                    from = limit;
                    continue;
                }
                part = Fill(from, limit);
                if (part.empty()) return end;
            }
            const auto found =
                std::search(part.begin(), part.end(), std::begin(kMagic), std::end(kMagic));
            if (found != part.end()) return from + static_cast<std::uint64_t>(found - part.begin());
            if (from + part.size() >= end) return end;
            // Steps back 7 bytes so that a magic cut by the end of this part is found in the next:
            // a full chunk of 1048576 bytes advances by 1048569. A part has at least 8 bytes here,
            // so the search still moves on.
            from += part.size() - (sizeof kMagic - 1);
        }
        return end;
    }
};

}  // namespace

const CPar2Packet::Type CPar2Packet::kMain = MakeType("PAR 2.0\0Main\0\0\0\0");
const CPar2Packet::Type CPar2Packet::kFileDescription = MakeType("PAR 2.0\0FileDesc");
const CPar2Packet::Type CPar2Packet::kSliceChecksums = MakeType("PAR 2.0\0IFSC\0\0\0\0");
const CPar2Packet::Type CPar2Packet::kRecoverySlice = MakeType("PAR 2.0\0RecvSlic");
const CPar2Packet::Type CPar2Packet::kCreator = MakeType("PAR 2.0\0Creator\0");

// Lowest byte first: 0x0102 in 4 bytes is written 02 01 00 00.
void CPar2Packet::PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::uint64_t CPar2Packet::GetNumber(std::string_view in, std::size_t offset, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        // The cast keeps a byte of 0x80 or more from being sign-extended over the higher ones.
        value = value << 8 | static_cast<unsigned char>(in[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Length and digest stand before the tail they depend on, so the tail is put together first. The
// body's size must be a multiple of four, or Scan refuses the packet.
std::string CPar2Packet::Make(const Id& setId, const Type& type, std::string_view body) {
    std::string tail(reinterpret_cast<const char*>(setId.data()), setId.size());
    tail.append(type.data(), type.size());
    tail.append(body);
    const CMd5::Digest digest = CMd5::Of(tail.data(), tail.size());
    std::string packet(kMagic, sizeof kMagic);
    PutNumber(packet, 32 + tail.size(), 8);
    packet.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    packet += tail;
    return packet;
}

// Gives the same bytes as Make up to the exponent, but takes the digest over data without copying
// it; the caller must write the size bytes of data right after this head.
std::string CPar2Packet::MakeRecoveryHead(const Id& setId, std::uint32_t exponent, const void* data,
                                          std::size_t size) {
    std::string tail(reinterpret_cast<const char*>(setId.data()), setId.size());
    tail.append(kRecoverySlice.data(), kRecoverySlice.size());
    PutNumber(tail, exponent, 4);
    CMd5 md5;
    md5.Update(tail.data(), tail.size());
    md5.Update(data, size);
    const CMd5::Digest digest = md5.Final();
    std::string head(kMagic, sizeof kMagic);
    PutNumber(head, 32 + tail.size() + size, 8);
    head.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    head += tail;
    return head;
}

CPar2Packet::ScanResult CPar2Packet::Scan(const std::string& path, std::vector<Found>& packets) {
    return Scan(path, packets, Limits{});
}

CPar2Packet::ScanResult CPar2Packet::Scan(const std::string& path, std::vector<Found>& packets,
                                          const Limits& limits) {
    platform::File file;
    std::uint64_t size = 0;
    if (file.OpenForRead(path) != platform::Error::kNone ||
        file.GetSize(size) != platform::Error::kNone) {
        return {ScanResult::End::kUnreadable};
    }
    CRunProgress untilTermination;
    // An intact file is read about once, a damaged packet twice (its digest, then the search
    // through it); a file that asks for more reading than that is made to be slow.
    Reader reader{file, std::min(size, limits.most), Times(limits.most, 3),
                  limits.progress != nullptr ? *limits.progress : untilTermination};
    reader.stopped = reader.progress.Stopped();
    std::uint64_t at = reader.FindMagic(0);
    while (!reader.Halted() && at + kHeaderSize <= reader.end) {
        char header[kHeaderSize];
        if (!reader.Read(header, kHeaderSize, at)) break;
        const std::string_view head(header, kHeaderSize);
        const std::uint64_t length = GetNumber(head, 8, 8);
        // Comparing length with what is left, rather than at + length with the end, cannot
        // overflow for a huge length.
        bool intact = std::memcmp(header, kMagic, sizeof kMagic) == 0 && length >= kHeaderSize &&
                      length % 4 == 0 && length <= reader.end - at;
        Found found;
        if (intact) {
            std::memcpy(found.setId.data(), header + 32, 16);
            std::memcpy(found.type.data(), header + 48, 16);
            found.bodyOffset = at + kHeaderSize;
            found.bodyLength = length - kHeaderSize;
            CMd5 md5;
            md5.Update(header + 32, kHeaderSize - 32);
            // Recovery data is digested through the window and not kept; just its offset, length
            // and exponent are.
            if (found.type == kRecoverySlice) {
                char exponent[4];
                intact = found.bodyLength >= 4 && reader.Read(exponent, 4, found.bodyOffset) &&
                         reader.Digest(found.bodyOffset, found.bodyLength, md5);
                found.exponent = static_cast<std::uint32_t>(GetNumber({exponent, 4}, 0, 4));
            } else if (found.bodyLength > reader.budget) {
                // Decided before the body is allocated, so a length the budget cannot cover costs
                // no memory.
                reader.spent = true;
                intact = false;
            } else {
                intact = found.bodyLength <= kLargestBody;
                if (intact) {
                    found.body.resize(static_cast<std::size_t>(found.bodyLength));
                    intact = reader.Read(found.body.data(), found.body.size(), found.bodyOffset);
                    md5.Update(found.body.data(), found.body.size());
                }
            }
            intact = intact && std::memcmp(md5.Final().data(), header + 16, 16) == 0;
        }
        if (intact) {
            packets.push_back(std::move(found));
            // The digest matched over this length, so the scan can jump past the whole packet.
            at += length;
            // Packets follow one another; anything else between them is looked past.
            if (at + sizeof kMagic <= reader.end) {
                char magic[sizeof kMagic];
                if (!reader.Read(magic, sizeof magic, at) ||
                    std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
                    at = reader.FindMagic(at);
                }
            }
        } else {
            // The length of a damaged packet may be wrong, so the search goes on from the next
            // byte and can find packets inside it.
            at = reader.FindMagic(at + 1);
        }
    }
    reader.Report();
    // A stop is reported ahead of a bound; a file larger than limits.most counts as bounded even
    // when everything below the bound was read.
    if (reader.stopped) return {ScanResult::End::kStopped};
    if (reader.spent || size > limits.most) return {ScanResult::End::kBounded};
    return {ScanResult::End::kWhole};
}
