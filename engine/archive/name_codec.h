#pragma once

#include <iconv.h>

#include <optional>
#include <string>
#include <string_view>

// The encodings a log file's names may be written in. Log files made on Windows hold code
// page 932 (Shift-JIS) bytes; ours hold UTF-8.
enum class LogEncoding { kUtf8, kCp932 };

// Turns the names stored in a log file into the UTF-8 the program works in, and back into
// CP932 for a log that goes to a Windows user. Holds its converters open: one object serves a
// whole log file; not to be shared between threads.
class CNameCodec {
public:
    CNameCodec() = default;
    ~CNameCodec();
    CNameCodec(const CNameCodec&) = delete;
    CNameCodec& operator=(const CNameCodec&) = delete;

    static bool IsValidUtf8(std::string_view bytes);

    // A stored name as the program shows and uses it: valid UTF-8 as it stands, anything else
    // decoded from CP932. Bytes that are neither stay as they are.
    std::string Decode(std::string_view stored);
    // The name in encoding; nullopt when that encoding cannot hold it.
    std::optional<std::string> Encode(std::string_view name, LogEncoding encoding);

private:
    static std::optional<std::string> Convert(iconv_t& converter, const char* to, const char* from,
                                              std::string_view bytes);

    iconv_t m_fromCp932 = reinterpret_cast<iconv_t>(-1);
    iconv_t m_toCp932 = reinterpret_cast<iconv_t>(-1);
};
