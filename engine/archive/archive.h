#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class File;
}

// A buffered byte stream over an open file in the log file's layout: strings with a length
// prefix of 1, 3 or 7 bytes, counts of 2 or 6 bytes, little-endian, nothing else. Failures
// throw CArchiveException.
class CArchive {
public:
    enum Mode { store, load };
    static constexpr std::size_t kBufferSize = 4096;

    // file is freshly opened, stays open and is owned by the caller; filePath is the path it
    // was opened with.
    CArchive(platform::File& file, Mode mode, std::string filePath);
    // Does not flush: a store archive must be closed to reach its file.
    ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    const std::string& GetFilePath() const { return m_filePath; }

    void WriteString(std::string_view text);
    void WriteCount(std::uint64_t count);
    // A declared length or count that the rest of the file cannot hold fails at once, before
    // anything is allocated for it.
    std::string ReadString();
    std::uint64_t ReadCount();

    // Writes what is buffered (store).
    void Flush();
    void Close();

private:
    void Write(const void* data, std::size_t size);
    void Read(void* data, std::size_t size);
    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDword();
    void WriteWord(std::uint16_t value);
    void WriteDword(std::uint32_t value);

    platform::File& m_file;
    Mode m_mode;
    std::string m_filePath;
    std::array<char, kBufferSize> m_buffer{};
    std::size_t m_begin = 0;        // load: next byte to hand out
    std::size_t m_end = 0;          // bytes buffered
    std::uint64_t m_remaining = 0;  // load: bytes of the file not yet handed out
};
