/*
 * Keeps a list of paths packed in one string, m_records, where an entry is its folder's number,
 * its name's length and the name. Each folder is stored once in m_folderNumbers, and m_folders
 * maps its number back to that key. m_marks holds the offset of every kMarkEvery-th record, so
 * Find starts at a mark and steps over the rest with Next. A change in the middle must be followed
 * by Remark, or later offsets would be stale.
 */
#include "engine/archive/piece_list.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "engine/archive/path_rules.h"

namespace {

// 300 is written as AC 02: the low seven bits, 2C, with the high bit set, then 300 >> 7.
void PutNumber(std::string& out, std::size_t value) {
    // Seven bits a byte, the high bit set on all but the last: a name's length and a folder's
    // number take one byte each in nearly every record.
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// Leaves at just behind the number, ready for the field that follows.
std::size_t TakeNumber(const std::string& in, std::size_t& at) {
    std::size_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(in[at++]);
        value |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
}

}  // namespace

CPieceList& CPieceList::operator=(const CPieceList& other) {
    // Entries are added afresh instead of copying the members: m_folders points at keys inside
    // this list's own m_folderNumbers, and copied pointers would lead into other's.
    if (this != &other) assign(other.begin(), other.end());
    return *this;
}

std::string CPieceList::operator[](std::size_t index) const {
    return Decode(Find(index));
}

void CPieceList::push_back(std::string_view entry) {
    const std::string record = Record(entry);
    if (m_size % kMarkEvery == 0) m_marks.push_back(m_records.size());
    m_records += record;
    ++m_size;
}

void CPieceList::insert(std::size_t index, std::string_view entry) {
    // At the end Find may have no mark to start from, and push_back adds one when it is due.
    if (index == m_size) return push_back(entry);
    const std::string record = Record(entry);
    m_records.insert(Find(index), record);
    ++m_size;
    Remark(index);
}

void CPieceList::erase(std::size_t index) {
    const std::size_t at = Find(index);
    // The folder stays in the tables even if no record uses it any more, so the numbers in other
    // records keep their meaning.
    m_records.erase(at, Next(at) - at);
    --m_size;
    Remark(index);
}

void CPieceList::clear() {
    m_folderNumbers.clear();
    m_folders.clear();
    m_records.clear();
    m_size = 0;
    m_marks.clear();
}

void CPieceList::sort(bool (*less)(const std::string&, const std::string&)) {
    std::vector<std::string> entries(begin(), end());
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(entries[a], entries[b]); });
    CPieceList sorted;
    for (const std::size_t i : order) sorted.push_back(entries[i]);
    *this = std::move(sorted);
}

bool CPieceList::operator==(const CPieceList& other) const {
    // Entries are compared, not records: the same folder can have different numbers in two lists.
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}

// In an empty list /a/movie.001 becomes 00 09 and then movie.001: folder number 0 for /a/, nine
// bytes of name.
std::string CPieceList::Record(std::string_view entry) {
    const std::string_view name = engine::FileNamePart(engine::kNativeStyle, entry);
    std::string record;
    PutNumber(record, FolderNumber(entry.substr(0, entry.size() - name.size())));
    PutNumber(record, name.size());
    record.append(name);
    return record;
}

std::string CPieceList::Decode(std::size_t at) const {
    const std::string& folder = *m_folders[TakeNumber(m_records, at)];
    const std::size_t length = TakeNumber(m_records, at);
    std::string entry;
    entry.reserve(folder.size() + length);
    entry.append(folder).append(m_records, at, length);
    return entry;
}

std::size_t CPieceList::Next(std::size_t at) const {
    TakeNumber(m_records, at);
    const std::size_t length = TakeNumber(m_records, at);
    return at + length;
}

std::size_t CPieceList::Find(std::size_t index) const {
    std::size_t at = m_marks[index / kMarkEvery];
    for (std::size_t i = index % kMarkEvery; i > 0; --i) at = Next(at);
    return at;
}

void CPieceList::Remark(std::size_t index) {
    // The records before index did not move, nor did the marks up to the one at or before it.
    std::size_t i = index / kMarkEvery * kMarkEvery;
    std::size_t at = m_marks[i / kMarkEvery];
    m_marks.resize(i / kMarkEvery);
    for (; i < m_size; ++i, at = Next(at)) {
        if (i % kMarkEvery == 0) m_marks.push_back(at);
    }
}

std::uint32_t CPieceList::FolderNumber(std::string_view folder) {
    // Nearly every entry is in the folder of the one before it.
    if (!m_folders.empty() && *m_folders.back() == folder) {
        return static_cast<std::uint32_t>(m_folders.size() - 1);
    }
    // A known folder keeps its number; a new one gets the next, equal to its index in m_folders.
    const auto [it, added] = m_folderNumbers.try_emplace(
        std::string(folder), static_cast<std::uint32_t>(m_folders.size()));
    if (added) m_folders.push_back(&it->first);
    return it->second;
}
