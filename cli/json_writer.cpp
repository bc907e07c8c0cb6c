/*
 * Writes JSON straight to a C stream, keeping one flag for each open object or array and one for a
 * key just written. Keys and values first call Separate, which decides on the comma, and then
 * Write; strings pass through Quote, which asks Utf8Length where a valid sequence ends. The caller
 * must match each Begin with its End, since an End drops the flag of the innermost level.
 */
#include "cli/json_writer.h"

#include <utility>

namespace {

// The length of the valid UTF-8 sequence at text[i], 0 when there is none (a stray byte, an
// overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // Bounds of the second byte, narrowed below for some leads: E0 and F0 raise the lower one
    // against overlong forms, ED lowers the upper one against surrogates, F4 against values past
    // U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Tested before a later byte is read, so a sequence cut short never leads past the end of
    // text.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

CJsonWriter::CJsonWriter(std::FILE* stream) : m_stream(stream) {}

void CJsonWriter::BeginObject() {
    Separate();
    Write("{");
    m_filled.push_back(false);
}

// The outer level needs no change: Separate marked it as filled at the Begin, so a value that
// follows gets its comma.
void CJsonWriter::EndObject() {
    Write("}");
    m_filled.pop_back();
}

void CJsonWriter::BeginArray() {
    Separate();
    Write("[");
    m_filled.push_back(false);
}

void CJsonWriter::EndArray() {
    Write("]");
    m_filled.pop_back();
}

void CJsonWriter::Key(std::string_view key) {
    Separate();
    Write(Quote(key));
    Write(":");
    m_afterKey = true;
}

void CJsonWriter::String(std::string_view text) {
    Separate();
    Write(Quote(text));
}

void CJsonWriter::Number(std::uint64_t number) {
    Separate();
    Write(std::to_string(number));
}

void CJsonWriter::Bool(bool value) {
    Separate();
    Write(value ? "true" : "false");
}

void CJsonWriter::Null() {
    Separate();
    Write("null");
}

void CJsonWriter::Finish() {
    Write("\n");
    std::fflush(m_stream);
}

std::string CJsonWriter::Quote(std::string_view text) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            quoted += static_cast<char>(c);
        } else if (const std::size_t length = c >= 0x80 ? Utf8Length(text, i) : 0; length != 0) {
            // A valid sequence is copied whole, and continue skips the ++i below because i is
            // already past it.
            quoted.append(text.substr(i, length));
            i += length;
            continue;
        } else {
            // A control character, DEL, or a byte of no valid sequence.
            constexpr char kHex[] = "0123456789abcdef";
            quoted += "\\u00";
            quoted += kHex[c >> 4];
            quoted += kHex[c & 0xF];
        }
        ++i;
    }
    return quoted + "\"";
}

// After a key there is nothing to do, as Key has already written any comma and marked the level.
// In [1,2] the first value finds false and sets it, the second finds true and writes the comma.
void CJsonWriter::Separate() {
    if (std::exchange(m_afterKey, false)) return;
    if (m_filled.empty()) return;
    if (m_filled.back()) Write(",");
    m_filled.back() = true;
}

void CJsonWriter::Write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), m_stream);
}
