/*
 * Encodes strings, counts and little-endian integers into a fixed buffer in front of a file, and
 * decodes them again. Strings and counts go through the word and dword helpers to Write and Read,
 * which move the bytes between caller and buffer. Storing uses m_end as the fill level and sends
 * the buffer out in Flush; loading walks m_begin up to m_end and refills from the file. When
 * loading, m_remaining starts as the file's size, and each declared length or count is checked
 * against it.
 */
#include "engine/archive/archive.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/archive/archive_exception.h"
#include "platform/file.h"

namespace {

constexpr std::uint8_t kByteEscape = 0xFF;
constexpr std::uint16_t kWordEscape = 0xFFFF;
// String lengths up to this take a 16-bit prefix; 0xFFFE is never written.
constexpr std::uint64_t kLongestWordLength = 0xFFFD;

}  // namespace

CArchive::CArchive(platform::File& file, Mode mode, std::string filePath)
    : m_file(file), m_mode(mode), m_filePath(std::move(filePath)) {
    // The whole size counts as unread, so the file has to stand at its start. A store archive
    // leaves m_remaining at 0.
    if (mode == load && file.GetSize(m_remaining) != platform::Error::kNone) {
        throw CArchiveException(CArchiveException::readFailed);
    }
}

// A length of 254 takes one byte; 300 becomes FF 2C 01; 65534 becomes FF FF FF FE FF 00 00, since
// the two-byte form ends at kLongestWordLength.
void CArchive::WriteString(std::string_view text) {
    const std::uint64_t n = text.size();
    if (n < kByteEscape) {
        const auto length = static_cast<std::uint8_t>(n);
        Write(&length, 1);
    } else {
        Write(&kByteEscape, 1);
        if (n <= kLongestWordLength) {
            WriteWord(static_cast<std::uint16_t>(n));
        } else {
            if (n > std::numeric_limits<std::uint32_t>::max()) {
                throw CArchiveException(CArchiveException::writeFailed);
            }
            WriteWord(kWordEscape);
            WriteDword(static_cast<std::uint32_t>(n));
        }
    }
    Write(text.data(), text.size());
}

// Unlike a string length, 65534 still fits the plain word here; 65535 equals the escape and is
// written as FF FF FF FF 00 00.
void CArchive::WriteCount(std::uint64_t count) {
    if (count < kWordEscape) {
        WriteWord(static_cast<std::uint16_t>(count));
        return;
    }
    if (count > std::numeric_limits<std::uint32_t>::max()) {
        throw CArchiveException(CArchiveException::writeFailed);
    }
    WriteWord(kWordEscape);
    WriteDword(static_cast<std::uint32_t>(count));
}

std::string CArchive::ReadString() {
    std::uint64_t n = ReadByte();
    if (n == kByteEscape) {
        n = ReadWord();
        if (n == kWordEscape) n = ReadDword();
    }
    if (n > m_remaining) throw CArchiveException(CArchiveException::endOfFile);
    std::string text(static_cast<std::size_t>(n), '\0');
    Read(text.data(), text.size());
    return text;
}

std::uint64_t CArchive::ReadCount() {
    std::uint64_t count = ReadWord();
    if (count == kWordEscape) count = ReadDword();
    // Every string takes at least its one-byte prefix.
    if (count > m_remaining) throw CArchiveException(CArchiveException::endOfFile);
    return count;
}

void CArchive::Flush() {
    if (m_mode != store || m_end == 0) return;
    // m_end is cleared before the write, so a later Flush does not send a failed block a second
    // time.
    const std::size_t size = std::exchange(m_end, 0);
    if (m_file.WriteAll(m_buffer.data(), size) != platform::Error::kNone) {
        throw CArchiveException(CArchiveException::writeFailed);
    }
}

void CArchive::Close() {
    Flush();
}

void CArchive::Write(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // A full buffer goes out only when further bytes arrive; until then it waits for Flush or
        // Close.
        if (m_end == m_buffer.size()) Flush();
        const std::size_t n = std::min(size, m_buffer.size() - m_end);
        std::memcpy(m_buffer.data() + m_end, p, n);
        m_end += n;
        p += n;
        size -= n;
    }
}

void CArchive::Read(void* data, std::size_t size) {
    if (size > m_remaining) throw CArchiveException(CArchiveException::endOfFile);
    char* p = static_cast<char*>(data);
    while (size > 0) {
        if (m_begin == m_end) {
            std::size_t got = 0;
            if (m_file.Read(m_buffer.data(), m_buffer.size(), got) != platform::Error::kNone) {
                throw CArchiveException(CArchiveException::readFailed);
            }
            // Reached when the file gives less than the size taken in the constructor, for example
            // after being shortened; without it the loop would not end.
            if (got == 0) throw CArchiveException(CArchiveException::endOfFile);
            m_begin = 0;
            m_end = got;
        }
        const std::size_t n = std::min(size, m_end - m_begin);
        std::memcpy(p, m_buffer.data() + m_begin, n);
        m_begin += n;
        m_remaining -= n;
        p += n;
        size -= n;
    }
}

std::uint8_t CArchive::ReadByte() {
    std::uint8_t value;
    Read(&value, 1);
    return value;
}

std::uint16_t CArchive::ReadWord() {
    std::uint8_t b[2];
    Read(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t CArchive::ReadDword() {
    std::uint8_t b[4];
    Read(b, 4);
    // Each byte is widened before its shift: 0x80 or more shifted by 24 as a signed int would not
    // fit.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void CArchive::WriteWord(std::uint16_t value) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(value),
                               static_cast<std::uint8_t>(value >> 8)};
    Write(b, 2);
}

void CArchive::WriteDword(std::uint32_t value) {
    const std::uint8_t b[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    Write(b, 4);
}
