#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The pieces of a join target in their order, as full paths. Held as one buffer of records in
// the list's order (a folder's number in a table of the folders met, then the file name) and
// where every 16th record starts: a log file may declare millions of entries in a byte
// apiece, and a string and a list node for each took a hundred times the log's size. Entries
// are handed out as strings.
class CPieceList {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;

        const_iterator() = default;
        std::string operator*() const { return m_list->Decode(m_at); }
        const_iterator& operator++() {
            m_at = m_list->Next(m_at);
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        friend class CPieceList;
        const_iterator(const CPieceList* list, std::size_t index, std::size_t at)
            : m_list(list), m_index(index), m_at(at) {}

        const CPieceList* m_list = nullptr;
        std::size_t m_index = 0;
        std::size_t m_at = 0;  // where its record starts
    };

    CPieceList() = default;
    CPieceList(std::initializer_list<std::string_view> entries) { assign(entries); }
    CPieceList(const CPieceList& other) { *this = other; }
    CPieceList& operator=(const CPieceList& other);
    CPieceList(CPieceList&&) noexcept = default;
    CPieceList& operator=(CPieceList&&) noexcept = default;
    CPieceList& operator=(std::initializer_list<std::string_view> entries) {
        assign(entries);
        return *this;
    }

    template <typename It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }
    void assign(std::initializer_list<std::string_view> entries) {
        assign(entries.begin(), entries.end());
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string operator[](std::size_t index) const;
    std::string front() const { return (*this)[0]; }
    std::string back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, m_size, m_records.size()}; }

    void push_back(std::string_view entry);
    // Before the entry at index, or last for size(). In the middle, the records after it move.
    void insert(std::size_t index, std::string_view entry);
    void erase(std::size_t index);
    void clear();
    // Stable: entries that neither sorts before keep their order.
    void sort(bool (*less)(const std::string&, const std::string&));

    bool operator==(const CPieceList& other) const;

private:
    static constexpr std::size_t kMarkEvery = 16;

    // The record of entry, made with this list's folder table.
    std::string Record(std::string_view entry);
    std::string Decode(std::size_t at) const;
    // Where the record after the one at at starts.
    std::size_t Next(std::size_t at) const;
    // Where the record of the entry at index starts.
    std::size_t Find(std::size_t index) const;
    // The marks from the entry at index on, after the records there changed.
    void Remark(std::size_t index);
    std::uint32_t FolderNumber(std::string_view folder);

    // The folders met, each once; m_folders[n] is the key of folder number n.
    std::unordered_map<std::string, std::uint32_t> m_folderNumbers;
    std::vector<const std::string*> m_folders;
    // Records: the folder's number and the name's length as variable-length numbers, then the
    // name.
    std::string m_records;
    std::size_t m_size = 0;
    // m_marks[k]: where the record of entry k * kMarkEvery starts.
    std::vector<std::size_t> m_marks;
};
