/*
 * Writes PAR2 packets as strings and finds them again in files. The two Make functions assemble
 * everything after the digest first, hash it, and then put the magic, length and digest in front.
 * Scan reads a header where a magic was found, checks the digest against the file, and either
 * steps over the whole packet or searches on from the next byte. One buffer of kChunk bytes serves
 * both the digest and the search, so neither may read more than that at once.
 */
#include "engine/par2_packet.h"

#include <algorithm>
#include <cstring>

#include "platform/file.h"

namespace {

constexpr char kMagic[8] = {'P', 'A', 'R', '2', '\0', 'P', 'K', 'T'};
constexpr std::size_t kChunk = std::size_t{1} << 20;
// A description packet larger than this is taken for damage rather than held in memory.
constexpr std::uint64_t kLargestBody = std::uint64_t{256} << 20;

// The parameter takes only literals of exactly 16 characters plus their terminator, which is
// dropped. A shorter type therefore has to spell out its zero bytes.
constexpr CPar2Packet::Type MakeType(const char (&text)[17]) {
    CPar2Packet::Type type{};
    for (std::size_t i = 0; i < type.size(); ++i) type[i] = text[i];
    return type;
}

bool ReadExactly(const platform::File& file, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* to = static_cast<char*>(buffer);
    while (size > 0) {
        std::size_t got = 0;
        // A read may return less than asked, so the loop goes on; nothing at all before size is
        // reached means the file ended early and counts as failure.
        if (file.ReadAt(to, size, offset, got) != platform::Error::kNone || got == 0) return false;
        to += got;
        offset += got;
        size -= got;
    }
    return true;
}

// The MD5 of size bytes of file from offset, read in chunks.
bool DigestRange(const platform::File& file, std::uint64_t offset, std::uint64_t size,
                 std::vector<char>& buffer, CMd5::Digest& digest) {
    CMd5 md5;
    while (size > 0) {
        const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(size, kChunk));
        if (!ReadExactly(file, buffer.data(), part, offset)) return false;
        md5.Update(buffer.data(), part);
        offset += part;
        size -= part;
    }
    digest = md5.Final();
    return true;
}

// The offset of the next magic at or after from, or end when there is none.
std::uint64_t FindMagic(const platform::File& file, std::uint64_t from, std::uint64_t end,
                        std::vector<char>& buffer) {
    while (from + sizeof kMagic <= end) {
        const std::size_t part =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - from));
        if (!ReadExactly(file, buffer.data(), part, from)) return end;
        const auto* found =
            std::search(buffer.data(), buffer.data() + part, std::begin(kMagic), std::end(kMagic));
        if (found != buffer.data() + part) return from + (found - buffer.data());
        if (part < sizeof kMagic) return end;
        // Consecutive parts overlap by 7 bytes, so a magic lying across a boundary is found whole:
        // after a part of 1048576 bytes the search resumes 1048569 further on.
        from += part - (sizeof kMagic - 1);
    }
    return end;
}

}  // namespace

const CPar2Packet::Type CPar2Packet::kMain = MakeType("PAR 2.0\0Main\0\0\0\0");
const CPar2Packet::Type CPar2Packet::kFileDescription = MakeType("PAR 2.0\0FileDesc");
const CPar2Packet::Type CPar2Packet::kSliceChecksums = MakeType("PAR 2.0\0IFSC\0\0\0\0");
const CPar2Packet::Type CPar2Packet::kRecoverySlice = MakeType("PAR 2.0\0RecvSlic");
const CPar2Packet::Type CPar2Packet::kCreator = MakeType("PAR 2.0\0Creator\0");

void CPar2Packet::PutNumber(std::string& out, std::uint64_t value, int bytes) {
    // The lowest byte goes first: 0x0102 in 4 bytes becomes 02 01 00 00. Bits beyond the given
    // width are dropped.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::uint64_t CPar2Packet::GetNumber(std::string_view in, std::size_t offset, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        // The cast keeps a byte from 0x80 up from being sign-extended over the rest of the value.
        // The caller makes sure that offset + bytes lies within in.
        value = value << 8 | static_cast<unsigned char>(in[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

std::string CPar2Packet::Make(const Id& setId, const Type& type, std::string_view body) {
    std::string tail(reinterpret_cast<const char*>(setId.data()), setId.size());
    tail.append(type.data(), type.size());
    tail.append(body);
    const CMd5::Digest digest = CMd5::Of(tail.data(), tail.size());
    std::string packet(kMagic, sizeof kMagic);
    // 32 counts the magic, the length field and the digest; tail has the rest of the header and
    // the body. A 12-byte body gives 32 + 44 = 76. The body must already be padded to a multiple
    // of 4, or Scan will refuse the packet.
    PutNumber(packet, 32 + tail.size(), 8);
    packet.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    packet += tail;
    return packet;
}

std::string CPar2Packet::MakeRecoveryHead(const Id& setId, std::uint32_t exponent, const void* data,
                                          std::size_t size) {
    std::string tail(reinterpret_cast<const char*>(setId.data()), setId.size());
    tail.append(kRecoverySlice.data(), kRecoverySlice.size());
    PutNumber(tail, exponent, 4);
    CMd5 md5;
    md5.Update(tail.data(), tail.size());
    // Hashing in two parts spares a copy of the slice data. The digest and the length cover that
    // data, so exactly these size bytes must follow the 68-byte head in the file.
    md5.Update(data, size);
    const CMd5::Digest digest = md5.Final();
    std::string head(kMagic, sizeof kMagic);
    PutNumber(head, 32 + tail.size() + size, 8);
    head.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    head += tail;
    return head;
}

bool CPar2Packet::Scan(const std::string& path, std::vector<Found>& packets) {
    platform::File file;
    std::uint64_t end = 0;
    if (file.OpenForRead(path) != platform::Error::kNone ||
        file.GetSize(end) != platform::Error::kNone) {
        return false;
    }
    std::vector<char> buffer(kChunk);
    std::uint64_t at = FindMagic(file, 0, end, buffer);
    // FindMagic returns end when it finds nothing, which ends this loop.
    while (at + kHeaderSize <= end) {
        std::string header(kHeaderSize, '\0');
        if (!ReadExactly(file, header.data(), kHeaderSize, at)) break;
        const std::uint64_t length = GetNumber(header, 8, 8);
        // These checks come before length is used: at least 64 keeps the subtractions below from
        // wrapping, and the comparison with end - at keeps the packet inside the file.
        bool intact = std::memcmp(header.data(), kMagic, sizeof kMagic) == 0 &&
                      length >= kHeaderSize && length % 4 == 0 && length <= end - at;
        Found found;
        if (intact) {
            std::memcpy(found.setId.data(), header.data() + 32, 16);
            std::memcpy(found.type.data(), header.data() + 48, 16);
            found.bodyOffset = at + kHeaderSize;
            found.bodyLength = length - kHeaderSize;
            CMd5::Digest digest{};
            // The digest covers everything from the set id, at byte 32, to the packet's end. A
            // chance magic inside other data fails here.
            intact = DigestRange(file, at + 32, length - 32, buffer, digest) &&
                     std::memcmp(digest.data(), header.data() + 16, 16) == 0;
        }
        // Only the exponent of a recovery slice is read. bodyOffset points at it, so the slice
        // data begins 4 bytes later.
        if (intact && found.type == kRecoverySlice) {
            std::string exponent(4, '\0');
            intact =
                found.bodyLength >= 4 && ReadExactly(file, exponent.data(), 4, found.bodyOffset);
            if (intact) found.exponent = static_cast<std::uint32_t>(GetNumber(exponent, 0, 4));
        } else if (intact) {
            intact = found.bodyLength <= kLargestBody;
            if (intact) {
                found.body.resize(static_cast<std::size_t>(found.bodyLength));
                intact = ReadExactly(file, found.body.data(), found.body.size(), found.bodyOffset);
            }
        }
        if (intact) {
            packets.push_back(std::move(found));
            at += length;
            // Packets follow one another; anything else between them is looked past.
            if (at + sizeof kMagic <= end) {
                char magic[sizeof kMagic];
                if (!ReadExactly(file, magic, sizeof magic, at) ||
                    std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
                    at = FindMagic(file, at, end, buffer);
                }
            }
        } else {
            // The length of a failed packet cannot be relied on, so the search resumes one byte on
            // and not past its claimed end; an intact packet may start within that span.
            at = FindMagic(file, at + 1, end, buffer);
        }
    }
    return true;
}
