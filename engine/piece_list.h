#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The pieces of a join target in their order, as full paths. Held as one buffer of records (a
// folder's number in a table of the folders met, then the file name) and one offset a piece:
// a log file may declare millions of entries in a byte apiece, and a string and a list node
// for each took a hundred times the log's size. Entries are handed out as strings.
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
        std::string operator*() const { return (*m_list)[m_index]; }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator& other) const = default;

    private:
        friend class CPieceList;
        const_iterator(const CPieceList* list, std::size_t index) : m_list(list), m_index(index) {}

        const CPieceList* m_list = nullptr;
        std::size_t m_index = 0;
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

    std::size_t size() const { return m_at.size(); }
    bool empty() const { return m_at.empty(); }
    std::string operator[](std::size_t index) const;
    std::string front() const { return (*this)[0]; }
    std::string back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(std::string_view entry) { insert(size(), entry); }
    // Before the entry at index, or last for size().
    void insert(std::size_t index, std::string_view entry);
    void erase(std::size_t index);
    void clear();
    // Stable: entries that neither sorts before keep their order.
    void sort(bool (*less)(const std::string&, const std::string&));

    bool operator==(const CPieceList& other) const;

private:
    // Where a new record starts; throws std::bad_alloc past what an offset can hold.
    std::uint32_t Append(std::string_view entry);
    std::uint32_t FolderNumber(std::string_view folder);

    // The folders met, each once; m_folders[n] is the key of folder number n.
    std::unordered_map<std::string, std::uint32_t> m_folderNumbers;
    std::vector<const std::string*> m_folders;
    // Records: the folder's number and the name's length as variable-length numbers, then the
    // name. Those of erased entries stay until they make up half of it.
    std::string m_records;
    std::size_t m_unused = 0;
    // Where each entry's record starts, in the list's order.
    std::vector<std::uint32_t> m_at;
};
