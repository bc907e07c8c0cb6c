/*
 * Models a PAR2 recovery set and converts it to and from packets. When a set is made, its files
 * are filled in first, Seal then sorts them and derives the set id, and Packets comes last because
 * its packets carry that id. In the other direction, Read rebuilds the same fields from scanned
 * packets and accepts them only if they are complete and agree with one another. Slice numbers
 * follow the order of m_files, so reordering the files renumbers their slices.
 */
#include "engine/recovery/par2_index.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

#include "engine/recovery/gf16.h"

namespace {

void PutBytes(std::string& out, const CMd5::Digest& digest) {
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

CMd5::Digest GetBytes(const std::string& in, std::size_t offset) {
    CMd5::Digest digest{};
    std::memcpy(digest.data(), in.data() + offset, digest.size());
    return digest;
}

void PadToFour(std::string& out) {
    while (out.size() % 4 != 0) out += '\0';
}

// A sum that would overflow becomes UINT64_MAX, so a byte limit made from it stays large instead
// of wrapping round to a small one.
std::uint64_t Plus(std::uint64_t a, std::uint64_t b) {
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

constexpr std::uint64_t kPacketHeader = CPar2Packet::kHeaderSize;
// A creator packet is read with each copy; its text is not needed, a line's worth is allowed.
constexpr std::uint64_t kCreatorBytes = kPacketHeader + 256;

}  // namespace

CPar2Index::Id CPar2Index::FileId(const CMd5::Digest& md5Head, std::uint64_t length,
                                  const std::string& name) {
    std::string data(reinterpret_cast<const char*>(md5Head.data()), md5Head.size());
    CPar2Packet::PutNumber(data, length, 8);
    data += name;
    return CMd5::Of(data.data(), data.size());
}

// The last byte counts most: an id ending in 01 comes before one ending in 02 whatever their first
// bytes are.
bool CPar2Index::IdBefore(const Id& a, const Id& b) {
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

std::uint16_t CPar2Index::Coefficient(std::uint16_t base, std::uint32_t exponent) {
    return CGf16::Field().Power(base, exponent);
}

// Walks the logarithms upwards and skips those sharing a factor with 65535: 1, 2, 4, 7 and 8 are
// kept, giving 2, 4, 16, 128 and 256, while 3, 5 and 6 are not. There are 32768 such logarithms
// below 65535, so a larger count yields just that many constants.
std::vector<std::uint16_t> CPar2Index::BaseConstants(std::size_t count) {
    const CGf16& field = CGf16::Field();
    std::vector<std::uint16_t> constants;
    constants.reserve(count);
    // 65535 = 3 * 5 * 17 * 257: the logs prime to it give bases of full order.
    for (std::uint32_t log = 1; constants.size() < count && log < 65535; ++log) {
        if (std::gcd(log, 65535U) != 1) continue;
        constants.push_back(field.Exp(log));
    }
    return constants;
}

// A partial last slice counts as one: 10 bytes in slices of 4 make 3, and an empty file makes
// none. m_nSliceSize must not be 0.
std::uint64_t CPar2Index::SliceCount(const File& file) const {
    return file.length / m_nSliceSize + (file.length % m_nSliceSize != 0 ? 1 : 0);
}

std::size_t CPar2Index::TotalSlices() const {
    return FirstSlice(m_files.size());
}

// Sums the slices of the files before index, so index may equal the number of files, which gives
// the total.
std::size_t CPar2Index::FirstSlice(std::size_t index) const {
    std::size_t first = 0;
    for (std::size_t i = 0; i < index; ++i)
        first += static_cast<std::size_t>(SliceCount(m_files[i]));
    return first;
}

void CPar2Index::Seal() {
    std::sort(m_files.begin(), m_files.end(),
              [](const File& a, const File& b) { return IdBefore(a.id, b.id); });
    // After the sort, since the body lists the ids in file order and the set id is its digest.
    const std::string body = MainBody();
    m_setId = CMd5::Of(body.data(), body.size());
}

std::string CPar2Index::MainBody() const {
    std::string body;
    CPar2Packet::PutNumber(body, m_nSliceSize, 8);
    CPar2Packet::PutNumber(body, m_files.size(), 4);
    for (const File& file : m_files) PutBytes(body, file.id);
    return body;
}

std::string CPar2Index::Packets(const std::string& creator) const {
    std::string out = CPar2Packet::Make(m_setId, CPar2Packet::kMain, MainBody());
    for (const File& file : m_files) {
        std::string description;
        PutBytes(description, file.id);
        PutBytes(description, file.md5);
        PutBytes(description, file.md5Head);
        CPar2Packet::PutNumber(description, file.length, 8);
        description += file.name;
        PadToFour(description);
        out += CPar2Packet::Make(m_setId, CPar2Packet::kFileDescription, description);
        std::string checksums;
        PutBytes(checksums, file.id);
        for (const Slice& slice : file.slices) {
            PutBytes(checksums, slice.md5);
            CPar2Packet::PutNumber(checksums, slice.crc, 4);
        }
        out += CPar2Packet::Make(m_setId, CPar2Packet::kSliceChecksums, checksums);
    }
    return out + CreatorPacket(creator);
}

std::string CPar2Index::CreatorPacket(const std::string& creator) const {
    std::string name = creator;
    PadToFour(name);
    return CPar2Packet::Make(m_setId, CPar2Packet::kCreator, name);
}

// Mirrors what Packets writes: 12 is the slice size and file count, 56 a file id, two digests and
// the length (16 + 16 + 16 + 8), and 20 a slice's digest and CRC. A change of layout there must be
// made here too.
std::uint64_t CPar2Index::CriticalBytes(std::uint64_t files, std::uint64_t nameBytes,
                                        std::uint64_t slices) {
    const std::uint64_t main = kPacketHeader + 12 + 16 * files;
    const std::uint64_t descriptions = (kPacketHeader + 56) * files + nameBytes;
    const std::uint64_t checksums = (kPacketHeader + 16) * files + 20 * slices;
    return main + descriptions + checksums;
}

std::uint64_t CPar2Index::MostIndexBytes() {
    // No more files than slices (an empty file aside), each with a name at its longest.
    const std::uint64_t largest =
        CriticalBytes(kMostSlices, kMostSlices * (kLongestName + 1), kMostSlices);
    constexpr std::uint64_t kIndexCopies = 4;
    return kIndexCopies * (largest + kCreatorBytes);
}

std::uint64_t CPar2Index::MostVolumeBytes() const {
    std::uint64_t nameBytes = 0;
    // Names are padded to a multiple of four: 5 bytes take 8.
    for (const File& file : m_files) nameBytes += (file.name.size() + 3) / 4 * 4;
    const std::uint64_t slices = TotalSlices();
    const std::uint64_t critical = CriticalBytes(m_files.size(), nameBytes, slices) + kCreatorBytes;
    // The slice size may come from a packet and be huge, hence the saturating arithmetic.
    const std::uint64_t blocks = Times(slices, Plus(m_nSliceSize, kPacketHeader + 4));
    return Plus(blocks, kCriticalCopies * critical);
}

// Takes the main packet first, then matches the other packets to its files by id, and last checks
// that the parts fit together. On false the members may already be partly overwritten, so they
// must not be used.
bool CPar2Index::Read(const std::vector<CPar2Packet::Found>& packets) {
    const CPar2Packet::Found* main = nullptr;
    for (const CPar2Packet::Found& packet : packets) {
        if (packet.type == CPar2Packet::kMain && packet.body.size() >= 12) {
            main = &packet;
            break;
        }
    }
    if (main == nullptr) return false;
    const std::string& body = main->body;
    m_setId = main->setId;
    m_nSliceSize = CPar2Packet::GetNumber(body, 0, 8);
    const std::uint64_t count = CPar2Packet::GetNumber(body, 8, 4);
    // Dividing the bytes after the 12 fixed ones by 16 counts the ids present, with no product
    // that could overflow.
    if (m_nSliceSize == 0 || m_nSliceSize % 4 != 0 || (body.size() - 12) / 16 < count) {
        return false;
    }
    // Every file but an empty one has a slice.
    if (count > kMostSlices) return false;
    m_files.assign(static_cast<std::size_t>(count), File{});
    std::map<Id, std::size_t> indexOf;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        m_files[i].id = GetBytes(body, 12 + 16 * i);
        // An id listed twice keeps its first index; the second entry is then never described, and
        // the set is refused below.
        indexOf.try_emplace(m_files[i].id, i);
    }
    std::vector<bool> described(m_files.size()), checked(m_files.size());
    for (const CPar2Packet::Found& packet : packets) {
        if (packet.setId != m_setId || packet.body.size() < 16) continue;
        const auto known = indexOf.find(GetBytes(packet.body, 0));
        if (known == indexOf.end()) continue;
        const std::size_t index = known->second;
        File* file = &m_files[index];
        // A later description replaces an earlier one, whereas the first accepted checksums of a
        // file stay.
        if (packet.type == CPar2Packet::kFileDescription && packet.body.size() >= 56) {
            file->md5 = GetBytes(packet.body, 16);
            file->md5Head = GetBytes(packet.body, 32);
            file->length = CPar2Packet::GetNumber(packet.body, 48, 8);
            std::string name = packet.body.substr(56);
            // Cuts the zero padding, along with whatever follows the first zero.
            name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
            file->name = name;
            described[index] = true;
        } else if (packet.type == CPar2Packet::kSliceChecksums && !checked[index] &&
                   (packet.body.size() - 16) / 20 <= kMostSlices) {
            file->slices.clear();
            for (std::size_t at = 16; at + 20 <= packet.body.size(); at += 20) {
                file->slices.push_back(
                    {GetBytes(packet.body, at),
                     static_cast<std::uint32_t>(CPar2Packet::GetNumber(packet.body, at + 16, 4))});
            }
            checked[index] = true;
        }
    }
    std::size_t slices = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        // The length comes from one packet and the slices from another, so their counts must
        // agree.
        if (!described[i] || !checked[i] || m_files[i].slices.size() != SliceCount(m_files[i])) {
            return false;
        }
        slices += m_files[i].slices.size();
        if (slices > kMostSlices) return false;
        // A name that would leave the set's folder is not one of its files.
        const std::string& name = m_files[i].name;
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
            return false;
        }
    }
    return true;
}
