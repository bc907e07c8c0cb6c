/*
 * Packs paths into one byte buffer and builds them again on demand. Append splits an entry into
 * folder and name, gets the folder's number from FolderNumber and writes a record at the buffer's
 * end. The list's order lives in m_at alone, so inserting and sorting move offsets, not records.
 */
#include "engine/piece_list.h"

#include <algorithm>
#include <limits>
#include <new>
#include <numeric>

#include "engine/path_rules.h"

namespace {

void PutNumber(std::string& out, std::size_t value) {
    // Seven bits a byte, the high bit set on all but the last: a name's length and a folder's
    // number take one byte each in nearly every record.
    while (value >= 0x80) {
        // Lowest bits go first: 300 is written as 0xAC (44 with the high bit set), then 0x02.
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Leaves at just past the number, ready for the next field. It must start on a number PutNumber
// wrote, since only a byte without the high bit ends the loop.
std::size_t TakeNumber(const std::string& in, std::size_t& at) {
    std::size_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(in[at++]);
        value |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
}

}  // namespace

// Entries are added anew, not copied member by member, because m_folders points at keys inside the
// other list's own map. assign clears first, so assigning a list to itself would empty it without
// the check.
CPieceList& CPieceList::operator=(const CPieceList& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
}

std::string CPieceList::operator[](std::size_t index) const {
    std::size_t at = m_at[index];
    const std::string& folder = *m_folders[TakeNumber(m_records, at)];
    const std::size_t length = TakeNumber(m_records, at);
    std::string entry;
    entry.reserve(folder.size() + length);
    entry.append(folder).append(m_records, at, length);
    return entry;
}

void CPieceList::insert(std::size_t index, std::string_view entry) {
    const std::uint32_t at = Append(entry);
    m_at.insert(m_at.begin() + static_cast<std::ptrdiff_t>(index), at);
}

void CPieceList::erase(std::size_t index) {
    std::size_t at = m_at[index];
    const std::size_t start = at;
    TakeNumber(m_records, at);
    // The right side is evaluated first, so the name's length is added to a position already past
    // both numbers, and at ends up behind the whole record.
    at += TakeNumber(m_records, at);
    m_unused += at - start;
    m_at.erase(m_at.begin() + static_cast<std::ptrdiff_t>(index));
    // The copy appends only the entries still listed, which drops dead records and folders no
    // longer used. At 100 bytes of records, 51 unused ones trigger it and 50 do not.
    if (m_unused > m_records.size() / 2) *this = CPieceList(*this);
}

void CPieceList::clear() {
    m_folderNumbers.clear();
    m_folders.clear();
    m_records.clear();
    m_unused = 0;
    m_at.clear();
}

void CPieceList::sort(bool (*less)(const std::string&, const std::string&)) {
    // Each path is built once here; reading through operator[] would build two strings for every
    // comparison.
    const std::vector<std::string> entries(begin(), end());
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0U);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return less(entries[a], entries[b]);
    });
    std::vector<std::uint32_t> at(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) at[i] = m_at[order[i]];
    m_at = std::move(at);
}

// Compares the paths, since equal lists can differ in folder numbers and in the layout of their
// records.
bool CPieceList::operator==(const CPieceList& other) const {
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}

std::uint32_t CPieceList::Append(std::string_view entry) {
    const std::string_view name = engine::FileNamePart(engine::kNativeStyle, entry);
    // The folder is all that precedes the name, separator included, so operator[] gets the entry
    // back by joining the two.
    const std::uint32_t folder = FolderNumber(entry.substr(0, entry.size() - name.size()));
    // As any list that cannot grow: out of memory, which every reader of a log says.
    if (m_records.size() > std::numeric_limits<std::uint32_t>::max() - name.size() - 20) {
        throw std::bad_alloc();
    }
    const auto at = static_cast<std::uint32_t>(m_records.size());
    PutNumber(m_records, folder);
    PutNumber(m_records, name.size());
    m_records.append(name);
    return at;
}

std::uint32_t CPieceList::FolderNumber(std::string_view folder) {
    // Nearly every entry is in the folder of the one before it.
    if (!m_folders.empty() && *m_folders.back() == folder) {
        return static_cast<std::uint32_t>(m_folders.size() - 1);
    }
    const auto [it, added] = m_folderNumbers.try_emplace(
        std::string(folder), static_cast<std::uint32_t>(m_folders.size()));
    // Keys of an unordered_map keep their address when it rehashes or is moved, so the pointer
    // stays good until clear. The number given above is the index this push_back fills.
    if (added) m_folders.push_back(&it->first);
    return it->second;
}
