/*
 * Tells UTF-8 from CP932 by checking the bytes, and converts between the two with iconv. Decode
 * returns valid UTF-8 unchanged and sends the rest through Convert; Encode converts only for
 * CP932. Each direction has its own converter, opened by the first Convert that needs it, kept for
 * later names and closed by the destructor.
 */
#include "engine/archive/name_codec.h"

#include <cstdint>

namespace {

// iconv_open's failure value also marks a converter not yet opened, so after a failed open the
// next Convert tries again.
const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);

}  // namespace

CNameCodec::~CNameCodec() {
    if (m_fromCp932 != kClosed) ::iconv_close(m_fromCp932);
    if (m_toCp932 != kClosed) ::iconv_close(m_toCp932);
}

bool CNameCodec::IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The sequence's length, the lead byte's bits and the least value it may encode.
        struct Form {
            unsigned char mask, bits, payload;
            std::size_t length;
            std::uint32_t least;
        };
        constexpr Form kForms[] = {{0xE0, 0xC0, 0x1F, 2, 0x80},
                                   {0xF0, 0xE0, 0x0F, 3, 0x800},
                                   {0xF8, 0xF0, 0x07, 4, 0x10000}};
        const Form* form = nullptr;
        for (const Form& f : kForms) {
            // E3 matches the three-byte form, as E3 & F0 is E0; a stray continuation byte (80 to
            // BF) or F8 and above matches none.
            if ((lead & f.mask) == f.bits) form = &f;
        }
        if (form == nullptr) return false;
        const std::size_t length = form->length;
        const std::uint32_t least = form->least;
        // For E3 81 82 the lead gives 3 and each following byte adds six bits: 3, C1, 3042 (hex).
        std::uint32_t code = lead & form->payload;
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

std::string CNameCodec::Decode(std::string_view stored) {
    // UTF-8 is tried first, so CP932 bytes that also form valid UTF-8, plain ASCII among them, are
    // not converted.
    if (IsValidUtf8(stored)) return std::string(stored);
    std::optional<std::string> decoded = Convert(m_fromCp932, "UTF-8", "CP932", stored);
    return decoded ? std::move(*decoded) : std::string(stored);
}

std::optional<std::string> CNameCodec::Encode(std::string_view name, LogEncoding encoding) {
    if (encoding == LogEncoding::kUtf8) return std::string(name);
    return Convert(m_toCp932, "CP932", "UTF-8", name);
}

std::optional<std::string> CNameCodec::Convert(iconv_t& converter, const char* to, const char* from,
                                               std::string_view bytes) {
    if (converter == kClosed) {
        converter = ::iconv_open(to, from);
        if (converter == kClosed) return std::nullopt;
    }
    // Back to the initial shift state: a failed name must not leave anything for the next.
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // Either way no character grows beyond three times its bytes (CP932 to UTF-8).
    std::string buffer(bytes.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* next = buffer.data();
    std::size_t outLeft = buffer.size();
    // The second call, without input, writes out what the converter still holds; a character that
    // cannot be converted fails the whole name.
    if (::iconv(converter, &in, &inLeft, &next, &outLeft) == static_cast<std::size_t>(-1) ||
        ::iconv(converter, nullptr, nullptr, &next, &outLeft) == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    buffer.resize(static_cast<std::size_t>(next - buffer.data()));
    return buffer;
}
