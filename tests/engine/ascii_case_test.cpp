#include "engine/archive/ascii_case.h"

#include <gtest/gtest.h>

// Only A-Z fold: a byte of a UTF-8 or CP932 name compares as it is, whatever the locale says
// about it (Latin-1 would fold 0xC0 to 0xE0).
TEST(AsciiCase, OnlyAsciiLettersFold) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Movie.AVI", "movie.avi", true},
        {"1.44MB", "1.44mb", true},
        {"\xC3\x84", "\xC3\xA4", false},
        {"\xC0", "\xE0", false},
        {"@[`{", "@[`{", true},
        {"[", "{", false},
        {"a", "ab", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(engine::EndsWithIgnoringAsciiCase("/d/m.KpL", ".kpl"));
    EXPECT_FALSE(engine::EndsWithIgnoringAsciiCase("pl", ".kpl"));
}
