#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/archive/path_rules.h"

using engine::NameKind;
using engine::PathStyle;

// What a name given to a join stands for, the one rule the window, the document and the
// terminal ask.
TEST(NameRules, AJoinKnowsALogAPieceAndAnythingElseByItsName) {
    const struct {
        const char* path;
        NameKind kind;
    } cases[] = {
        {"movie.kpl", NameKind::kLog},
        {"/a/b/MOVIE.KPL", NameKind::kLog},
        {"movie.000", NameKind::kPiece},
        {"dir.v2/movie.tar.017", NameKind::kPiece},
        {"movie.1000", NameKind::kPiece},
        {"movie.0001", NameKind::kOther},  // a cut never writes a leading zero past three digits
        {"movie.00", NameKind::kOther},
        {".000", NameKind::kOther},  // a hidden file, not a piece of no name
        {"movie.000/", NameKind::kOther},
        {"movie.avi", NameKind::kOther},
        {"movie", NameKind::kOther},
        {"movie.12345678901", NameKind::kOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(engine::KindOfName(PathStyle::kPosix, c.path), c.kind);
    }
    EXPECT_EQ(engine::PieceNumber("017"), 17);
    EXPECT_EQ(engine::PieceNumber("2147483647"), 2147483647);
    EXPECT_EQ(engine::PieceNumber("2147483648"), std::nullopt);
    EXPECT_EQ(engine::PieceNumber("01a"), std::nullopt);
}

// A set's log, from its source, a piece or its name, and the set's name from its log.
TEST(NameRules, TheLogOfASetAndTheSetOfALog) {
    EXPECT_EQ(engine::LogPathOf(PathStyle::kPosix, "/m/movie.avi"), "/m/movie.kpl");
    EXPECT_EQ(engine::LogPathOf(PathStyle::kPosix, "/m/movie.tar.000"), "/m/movie.tar.kpl");
    EXPECT_EQ(engine::LogPathOf(PathStyle::kPosix, "/m.d/movie"), "/m.d/movie.kpl");
    EXPECT_EQ(engine::LogNameOfSet("movie.tar"), "movie.tar.kpl");
    EXPECT_EQ(engine::SetNameOfLog("movie.tar.kpl"), "movie.tar");
    EXPECT_EQ(engine::SetNameOfLog("MOVIE.KPL"), "MOVIE");
    EXPECT_EQ(engine::SetNameOfLog("movie.log"), "movie.log");
    // A hidden target's new log keeps its name rather than becoming a bare ".kpl".
    EXPECT_EQ(engine::JoinLogPath(".hidden", "/out/"), "/out/.hidden.kpl");
}
