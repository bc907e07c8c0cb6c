#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// One JSON document written to a stream as it is made, value by value, so that a listing of
// any length is never held. The commas and the nesting are the writer's; a key goes before
// each value in an object.
//
// Strings are bytes (names as a log file stores them): valid UTF-8 is written as it is, control
// characters, '"' and '\' escaped, and each byte that is no part of valid UTF-8 as \u00XX of
// its value, so that the document is always valid UTF-8.
class CJsonWriter {
public:
    explicit CJsonWriter(std::FILE* stream);

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void String(std::string_view text);
    void Number(std::uint64_t number);
    void Bool(bool value);
    void Null();
    // Ends the document with a line feed.
    void Finish();

    // text as a JSON string, quotes included.
    static std::string Quote(std::string_view text);

private:
    // Before a value: the comma after an earlier one at this depth.
    void Separate();
    void Write(std::string_view text);

    std::FILE* m_stream;
    // For each open object or array: whether a value was written in it.
    std::vector<bool> m_filled;
    bool m_afterKey = false;
};
