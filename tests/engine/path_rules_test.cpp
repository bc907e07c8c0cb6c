/*
 * Pins down the path rules for cutting and joining, as pure string work in POSIX style that
 * touches no disk. For a cut, the source's extension is replaced and the result moved to the
 * output folder; for a join, the stored name, the log's folder and the join folder are combined.
 * Tables of cases run through one helper for each direction, which also checks the folder to be
 * made.
 */
#include "engine/archive/path_rules.h"

#include <gtest/gtest.h>

#include <string>

using engine::PathStyle;

namespace {

struct CutCase {
    const char* label;
    const char* source;
    int firstNumber;
    const char* writeDir;  // as the user gives it
    const char* firstPiece;
    const char* secondPiece;
    const char* logFile;
    const char* folderMade;  // "" when no folder is made
};

void RunCutCases(PathStyle style, const std::vector<CutCase>& cases) {
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The user's text is normalized first, because CutOutputPath is given the folder in that
        // form: "parts" becomes "parts/".
        const std::string dir = engine::NormalizeWriteDir(style, c.writeDir);
        // Extension first, folder second: /data/movie.avi becomes /data/movie.000, then
        // /data/parts/movie.000 when the folder is "parts/".
        auto piece = [&](int n) {
            return engine::CutOutputPath(
                style, engine::ReplaceExtension(style, c.source, engine::PieceExtension(n)), dir);
        };
        const engine::OutputPath log =
            engine::CutOutputPath(style, engine::ReplaceExtension(style, c.source, ".kpl"), dir);
        EXPECT_EQ(piece(c.firstNumber).path, c.firstPiece);
        EXPECT_EQ(piece(c.firstNumber + 1).path, c.secondPiece);
        EXPECT_EQ(log.path, c.logFile);
        EXPECT_EQ(log.folder, c.folderMade);
        // The pieces and the log must name the same folder, so that making it once serves both.
        EXPECT_EQ(piece(c.firstNumber).folder, c.folderMade);
    }
}

}  // namespace

TEST(PathRules, CutNamesInPosixStyle) {
    // A dot starts an extension only within the file's name and not as its first character:
    // .bashrc gains .000, while .notes.txt becomes .notes.000. The folder to be made loses one
    // trailing separator, so "out//" leaves "/data//out/", but the root stays "/".
    RunCutCases(
        PathStyle::kPosix,
        {
            {"no output folder", "/data/movie.avi", 0, "", "/data/movie.000", "/data/movie.001",
             "/data/movie.kpl", ""},
            {"first number 1", "/data/movie.avi", 1, "", "/data/movie.001", "/data/movie.002",
             "/data/movie.kpl", ""},
            {"absolute /mnt/a", "/data/movie.avi", 0, "/mnt/a", "/mnt/a/movie.000",
             "/mnt/a/movie.001", "/mnt/a/movie.kpl", "/mnt/a"},
            {"relative parts", "/data/movie.avi", 0, "parts", "/data/parts/movie.000",
             "/data/parts/movie.001", "/data/parts/movie.kpl", "/data/parts"},
            {"no dot", "/data/README", 0, "", "/data/README.000", "/data/README.001",
             "/data/README.kpl", ""},
            {"dot only in a folder", "/my.dir/README", 0, "", "/my.dir/README.000",
             "/my.dir/README.001", "/my.dir/README.kpl", ""},
            {"a hidden folder", "/home/u/.cache/README", 0, "", "/home/u/.cache/README.000",
             "/home/u/.cache/README.001", "/home/u/.cache/README.kpl", ""},
            {"a hidden file", "/home/u/.bashrc", 0, "", "/home/u/.bashrc.000",
             "/home/u/.bashrc.001", "/home/u/.bashrc.kpl", ""},
            {"a hidden file with an extension", "/home/u/.notes.txt", 0, "", "/home/u/.notes.000",
             "/home/u/.notes.001", "/home/u/.notes.kpl", ""},
            {"a bare name", "README", 0, "", "README.000", "README.001", "README.kpl", ""},
            {"no folder in the source", "movie.avi", 0, "parts/", "parts/movie.000",
             "parts/movie.001", "parts/movie.kpl", "parts"},
            {"relative with two levels", "/data/movie.avi", 0, "a/b", "/data/a/b/movie.000",
             "/data/a/b/movie.001", "/data/a/b/movie.kpl", "/data/a/b"},
            {"the root", "/data/movie.avi", 0, "/", "/movie.000", "/movie.001", "/movie.kpl", "/"},
            {"repeated separators kept", "/data//movie.avi", 0, "out//", "/data//out//movie.000",
             "/data//out//movie.001", "/data//out//movie.kpl", "/data//out/"},
        });
}

TEST(PathRules, PieceExtensionWidensFrom1000) {
    const struct {
        int number;
        const char* extension;
    } cases[] = {{0, ".000"}, {7, ".007"}, {999, ".999"}, {1000, ".1000"}, {12345, ".12345"}};
    // Numbers are padded to three digits and never cut down to them, so pieces from 1000 on keep
    // distinct names.
    for (const auto& c : cases) EXPECT_EQ(engine::PieceExtension(c.number), c.extension);
}

TEST(PathRules, NormalizeWriteDirAddsOneSeparator) {
    // Empty means beside the source and must stay empty: a separator added here would turn it into
    // the root folder.
    EXPECT_EQ(engine::NormalizeWriteDir(PathStyle::kPosix, ""), "");
    EXPECT_EQ(engine::NormalizeWriteDir(PathStyle::kPosix, "/mnt/a"), "/mnt/a/");
    EXPECT_EQ(engine::NormalizeWriteDir(PathStyle::kPosix, "/out/"), "/out/");
}

TEST(PathRules, FileAndFolderParts) {
    EXPECT_EQ(engine::FileNamePart(PathStyle::kPosix, "movie.avi"), "movie.avi");
    EXPECT_EQ(engine::FolderPart(PathStyle::kPosix, "movie.avi"), "");
    // A name outside ASCII comes back whole, split only at the separator.
    EXPECT_EQ(engine::FileNamePart(PathStyle::kPosix, "/d/ﾃｽﾄ.txt"), "ﾃｽﾄ.txt");
}

namespace {

struct JoinCase {
    const char* label;
    const char* name;
    const char* logDir;
    const char* appendDir;  // stored form
    const char* target;
    const char* folderMade;
    const char* shown;
    const char* newLog;
};

void RunJoinCases(PathStyle style, const std::vector<JoinCase>& cases) {
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.label);
        const engine::OutputPath target =
            engine::JoinTargetPath(style, c.name, c.logDir, c.appendDir);
        // The target is where the joined file is written, with a relative join folder taken from
        // the log's folder. Unlike a cut's, the folder to be made keeps its trailing separator.
        EXPECT_EQ(target.path, c.target);
        EXPECT_EQ(target.folder, c.folderMade);
        // The shown path and the new log's keep a relative join folder as stored: "out/" gives
        // out/movie.avi, though the target is /data/parts/out/movie.avi. With no join folder the
        // shown path takes the log's folder, while the new log's is the bare movie.kpl.
        EXPECT_EQ(engine::JoinShownPath(c.name, c.logDir, c.appendDir), c.shown);
        EXPECT_EQ(engine::JoinLogPath(c.name, c.appendDir), c.newLog);
    }
}

}  // namespace

TEST(PathRules, JoinTargetsInPosixStyle) {
    RunJoinCases(
        PathStyle::kPosix,
        {
            {"no join folder", "movie.avi", "/data/parts/", "", "/data/parts/movie.avi", "",
             "/data/parts/movie.avi", "movie.kpl"},
            {"absolute join folder", "movie.avi", "/data/parts/", "/restore/", "/restore/movie.avi",
             "/restore/", "/restore/movie.avi", "/restore/movie.kpl"},
            {"relative join folder", "movie.avi", "/data/parts/", "out/",
             "/data/parts/out/movie.avi", "/data/parts/out/", "out/movie.avi", "out/movie.kpl"},
            {"made by hand", "joined.bin", "/home/user/", "", "/home/user/joined.bin", "",
             "/home/user/joined.bin", "joined.kpl"},
        });
}

TEST(PathRules, JoinPiecePaths) {
    // A relative piece name is resolved from the folder in the last argument; an absolute one
    // ignores it.
    EXPECT_EQ(engine::JoinPiecePath(PathStyle::kPosix, "sub/movie.000", "/data/"),
              "/data/sub/movie.000");
    EXPECT_EQ(engine::JoinPiecePath(PathStyle::kPosix, "/mnt/a/movie.001", "/data/"),
              "/mnt/a/movie.001");
    // A colon means nothing in POSIX paths.
    EXPECT_EQ(engine::JoinPiecePath(PathStyle::kPosix, "C:movie.000", "/data/"),
              "/data/C:movie.000");
}

TEST(PathRules, LogExtensionInAnyCase) {
    // The extension alone is enough, so .kpl passes, unlike the leading-dot rule for cut names.
    for (const char* name : {"m.kpl", "/d/m.KPL", "x.Kpl", ".kpl"}) {
        EXPECT_TRUE(engine::HasLogExtension(name)) << name;
    }
    // The dot is required and the extension must come last: "kpl" and "m.kpl.000" both fail.
    for (const char* name : {"m.kp", "m.kpl.000", "kpl", "m.kpk", ""}) {
        EXPECT_FALSE(engine::HasLogExtension(name)) << name;
    }
}
