#include "engine/archive/name_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Names as a log file made on Windows stores them, and as the program takes them.
const struct {
    const char* label;
    std::string stored;
    std::string name;
} kNames[] = {
    {"half-width katakana", "\xC3\xBD\xC4.txt", "ﾃｽﾄ.txt"},
    {"kanji", "\x93\xAE\x89\xE6.avi", "動画.avi"},
    {"0x5C as a trail byte is no separator", "\x95\x5C.txt", "表.txt"},
    {"ASCII", "movie.000", "movie.000"},
};

}  // namespace

TEST(NameCodec, NamesThatAreNotUtf8AreDecodedFromCp932) {
    CNameCodec codec;
    for (const auto& c : kNames) {
        EXPECT_EQ(codec.Decode(c.stored), c.name) << c.label;
        EXPECT_EQ(codec.Encode(c.name, LogEncoding::kCp932), c.stored) << c.label;
    }
}

TEST(NameCodec, Utf8StaysAsItIs) {
    CNameCodec codec;
    // C3 A9 would be ﾃｩ in CP932; as valid UTF-8 it is é and must stay so.
    for (const std::string name : {"caf\xC3\xA9.avi", "テスト.txt", "𝄞.bin"}) {
        EXPECT_EQ(codec.Decode(name), name);
        EXPECT_EQ(codec.Encode(name, LogEncoding::kUtf8), name);
    }
    // Neither UTF-8 nor CP932: the bytes as stored.
    EXPECT_EQ(codec.Decode("a\xFF\xFE"), "a\xFF\xFE");
}

TEST(NameCodec, WhatCp932CannotHoldIsRefused) {
    CNameCodec codec;
    EXPECT_EQ(codec.Encode("😀.bin", LogEncoding::kCp932), std::nullopt);
    EXPECT_EQ(codec.Encode("caf\xC3\xA9.avi", LogEncoding::kCp932), std::nullopt);
    // The converter is reset after a failure.
    EXPECT_EQ(codec.Encode("表", LogEncoding::kCp932), "\x95\x5C");
}

TEST(NameCodec, StrictUtf8) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xEF\xBE\x83", true},
        {"\xF0\x9D\x84\x9E", true},
        {"\xC3", false},              // cut short
        {"\xC3\x28", false},          // no continuation
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong '/'
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},
        {"\xC3\xBD\xC4.txt", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CNameCodec::IsValidUtf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
    }
}
