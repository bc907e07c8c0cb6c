/*
 * Runs the shell script that CJoinScript writes for a cut set, under each POSIX shell found on the
 * machine, and checks the exit status, the messages and the files left behind. MakeSet lays out
 * pieces, checksum file and script as a cut would; RunScript starts the script in a chosen working
 * folder, which is where the joined file must appear. Folder listings taken before and after a run
 * show up stray temporaries. Further tests narrow the tools on the path, signal the script
 * halfway, pass it to shellcheck and compare script text directly.
 */
#include "engine/jobs/join_script.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_file.h"
#include "engine/checksums/sha256.h"
#include "tests/support/file_util.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

using test_support::Exists;
using test_support::OnPath;
using test_support::ProgramResult;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The shells the script must run under, each as it is started.
std::vector<std::vector<std::string>> Shells() {
    // Only shells found on the path are listed. With none, a loop over the list runs nothing and
    // passes, which is why the first test asserts that the list is not empty.
    std::vector<std::vector<std::string>> shells;
    if (OnPath("dash")) shells.push_back({"dash"});
    if (OnPath("busybox")) shells.push_back({"busybox", "sh"});
    if (OnPath("bash")) shells.push_back({"bash", "--posix"});
    return shells;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty set as an empty one.
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Other names that begin with a dot are kept, so a hidden temporary would show in a
        // comparison.
        if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
    return names;
}

CSha256::Digest DigestOf(const std::string& bytes) {
    CSha256 sha;
    sha.Update(bytes.data(), bytes.size());
    return sha.Final();
}

// A set as a cut leaves it in folder: target's bytes in pieces of pieceSize named as a cut
// names them, the checksum file when asked for (pieces, then the whole), and the join script.
struct Set {
    std::string folder;
    std::string target;
    std::string bytes;
    std::vector<std::string> pieces;
    std::string script;
    std::string sums;

    std::string operator/(const std::string& name) const { return folder + "/" + name; }
};

// Names all derive from the target: movie.avi gives the log name movie.kpl, and from that
// movie.join.sh and movie.sha256. With size 3500 and pieceSize 1000 the loop writes movie.000 to
// movie.002 of 1000 bytes each and movie.003 of 500. The log itself is not written, as the script
// does its work without it. The folder must exist already.
Set MakeSet(const std::string& folder, const std::string& target, std::size_t size,
            std::size_t pieceSize, bool withSums) {
    Set set{folder, target, RandomBytes(size, 7), {}, {}, {}};
    const std::string log = engine::ReplaceExtension(engine::kNativeStyle, target, ".kpl");
    set.script = CJoinScript::PathFor(log);
    set.sums = CChecksumFile::PathFor(log);
    CJoinScript script;
    // The script is given the checksum file's name even when withSums is false, so it has to find
    // out at run time whether the file is there.
    script.Reset(target, set.sums);
    CChecksumFile sums;
    for (std::size_t at = 0, n = 0; at < size; at += pieceSize, ++n) {
        const std::string name = engine::ReplaceExtension(
            engine::kNativeStyle, target, engine::PieceExtension(static_cast<int>(n)));
        // substr stops at the end of the bytes, which makes the last piece the short one.
        const std::string bytes = set.bytes.substr(at, pieceSize);
        WriteFile(set / name, bytes);
        script.Add(name, bytes.size());
        sums.Add(name, DigestOf(bytes));
        set.pieces.push_back(name);
    }
    sums.Add(target, DigestOf(set.bytes));
    // ASSERT macros cannot be used in a function that returns a value, so a failed write is
    // recorded here and the set is returned all the same.
    if (withSums && !sums.Write(set / set.sums)) ADD_FAILURE() << "no checksum file";
    if (!script.Write(set / set.script)) ADD_FAILURE() << "no script";
    return set;
}

// The command line is the shell's words, the script, then args, for example: busybox sh
// ../set/movie.join.sh -f. The folder is the working folder of the run, and path is handed on to
// RunProgram as the place to look for tools.
ProgramResult RunScript(const std::vector<std::string>& shell, const std::string& script,
                        const std::string& folder, const std::vector<std::string>& args = {},
                        const std::string& path = {}) {
    std::vector<std::string> argv = shell;
    argv.push_back(script);
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, folder, path);
}

// Names that break a script that pastes them into its text or passes them as options, and
// those the checksum file escapes.
const std::vector<std::string> kNames = {
    "movie.avi",
    "it's \"quoted\" 'twice'.avi",
    "$HOME $(echo x) `id` ${x} $1.avi",
    "  spaced   out .avi",
    "line\nfeed\n.avi",
    "-rf.avi",
    "-",
    "back\\slash\\n.avi",
    "*?[a]!#&;|<>.avi",
    "日本語のﾌｧｲﾙ.avi",
    "\xff\xfe not UTF-8.avi",
    "noextension",
    // Longer than the temporary's stem may be, cut inside a character.
    std::string(238, 'a') + "あい.bin",
};

TEST(JoinScript, AGoodSetJoinsToTheSameBytesUnderEveryShellWhateverItsName) {
    const auto shells = Shells();
    ASSERT_FALSE(shells.empty()) << "no dash, busybox or bash (scripts/install-deps brings them)";
    for (const auto& shell : shells) {
        // The size grows with the index, so the last piece does too: index 0 gives five full
        // pieces, index 3 gives 5003 bytes and a sixth piece of 3 bytes.
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            const std::string& name = kNames[i];
            SCOPED_TRACE(Joined(shell) + ": " + name);
            TempDir dir;
            ASSERT_EQ(::mkdir((dir / "set").c_str(), 0755), 0);
            ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
            // Every other one without its checksum file, which the script then does without.
            const Set set = MakeSet(dir / "set", name, 5000 + i, 1000, i % 2 == 0);
            const std::set<std::string> before = Entries(set.folder);
            // The script is named by a path with a folder in it, so a name that begins with a dash
            // does not reach the shell as an option. It must find its pieces beside itself while
            // the working folder is another one.
            const ProgramResult r = RunScript(shell, "../set/" + set.script, dir / "out");
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            // The whole listing is compared, so a temporary left beside the joined file fails the
            // test too.
            EXPECT_EQ(Entries(dir / "out"), std::set<std::string>{name});
            EXPECT_TRUE(Exists(dir / "out/" + name) && ReadFile(dir / "out/" + name) == set.bytes);
            // The set's folder is only read from: a run neither adds to it nor removes a piece.
            EXPECT_EQ(Entries(set.folder), before);
        }
    }
}

TEST(JoinScript, RunsByItsNameBesideItsPiecesAndByAnAbsolutePathFromElsewhere) {
    for (const auto& shell : Shells()) {
        SCOPED_TRACE(Joined(shell));
        TempDir dir;
        const Set set = MakeSet(dir.Path(), "movie.avi", 3500, 1000, true);
        // Here the script's name has no folder part, and the pieces lie in the working folder,
        // where the joined file goes as well.
        ProgramResult r = RunScript(shell, set.script, set.folder);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "join: movie.avi joined from 4 pieces\n");
        EXPECT_EQ(ReadFile(set / "movie.avi"), set.bytes);

        TempDir elsewhere;
        // The pieces are found through the script's absolute path, yet the joined file lands in
        // the folder the script was started from.
        r = RunScript(shell, set / set.script, elsewhere.Path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(elsewhere / "movie.avi"), set.bytes);
    }
}

// What a fault leaves: the file the folder held before the run (empty: none), and no other.
struct Fault {
    const char* what;
    // Called once the set is made and before the script runs, with the set and the output folder.
    // One entry captures a local lambda by reference, so the table must not outlive the test body.
    std::function<void(const Set&, const std::string& out)> arrange;
    std::vector<std::string> args;
    // The script ends with 0 when it has joined the set, 1 when a fault stops it and 2 for a wrong
    // command line.
    int status;
    // In the message, with NAME for the set's name, PIECE for its second piece and SUMS for its
    // checksum file's name.
    std::string message;
    // What stands at the target's name after the run.
    enum class Left { kNothing, kOldFile, kJoined, kLink, kFolder } left;
};

// Turns a message of the fault table into the text expected for one set. With the pieces of "it's
// $HOME.avi", PIECE becomes "it's $HOME.001". The set needs at least two pieces.
std::string Expand(std::string text, const Set& set) {
    const auto replace = [&text](const std::string& key, const std::string& value) {
        // The search goes on after the value just put in, so a value that holds its own key cannot
        // loop for ever.
        for (std::size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    };
    // Values put in by one call are searched again by the later ones, so a set's name must not
    // itself contain SUMS or NAME.
    replace("PIECE", set.pieces[1]);
    replace("SUMS", set.sums);
    replace("NAME", set.target);
    return text;
}

TEST(JoinScript, EachFaultEndsTheRunWithAMessageNamingItAndLeavesNoFile) {
    // Inverts one byte and keeps the size, so that only the checksum can tell the piece from a
    // good one. The file must hold at least 11 bytes.
    const auto flip = [](const std::string& path) {
        std::string bytes = ReadFile(path);
        bytes[10] = static_cast<char>(~bytes[10]);
        WriteFile(path, bytes);
    };
    const std::vector<Fault> faults = {
        {"a missing piece",
         [](const Set& set, const std::string&) { ::unlink((set / set.pieces[1]).c_str()); },
         {},
         1,
         "join: piece PIECE is missing\n",
         Fault::Left::kNothing},
        {"a folder in a piece's place",
         [](const Set& set, const std::string&) {
             ::unlink((set / set.pieces[1]).c_str());
             ::mkdir((set / set.pieces[1]).c_str(), 0755);
         },
         {},
         1,
         "join: piece PIECE is not a file\n",
         Fault::Left::kNothing},
        {"a short piece",
         [](const Set& set, const std::string&) {
             EXPECT_EQ(::truncate((set / set.pieces[1]).c_str(), 999), 0);
         },
         {},
         1,
         "join: piece PIECE holds 999 bytes, not 1000\n",
         Fault::Left::kNothing},
        {"a long piece",
         [](const Set& set, const std::string&) {
             WriteFile(set / set.pieces[1], ReadFile(set / set.pieces[1]) + "x");
         },
         {},
         1,
         "join: piece PIECE holds 1001 bytes, not 1000\n",
         Fault::Left::kNothing},
        {"a piece of the right size with other bytes",
         [&](const Set& set, const std::string&) { flip(set / set.pieces[1]); },
         {},
         1,
         "join: piece PIECE does not match its SHA-256 in SUMS\n",
         Fault::Left::kNothing},
        {"a file of the name already there",
         [](const Set& set, const std::string& out) { WriteFile(out + "/" + set.target, "old"); },
         {},
         1,
         "join: NAME already exists (run again with -f to replace it)\n",
         Fault::Left::kOldFile},
        {"a file of the name already there, with -f",
         [](const Set& set, const std::string& out) { WriteFile(out + "/" + set.target, "old"); },
         {"-f"},
         0,
         "",
         Fault::Left::kJoined},
        {"a link of the name, even to nothing",
         [](const Set& set, const std::string& out) {
             // The link leads nowhere, so a test for existence that follows links would find
             // nothing and let the join go ahead.
             EXPECT_EQ(::symlink("nowhere", (out + "/" + set.target).c_str()), 0);
         },
         {},
         1,
         "join: NAME already exists (run again with -f to replace it)\n",
         Fault::Left::kLink},
        {"a folder of the name, with -f",
         [](const Set& set, const std::string& out) {
             ::mkdir((out + "/" + set.target).c_str(), 0755);
         },
         {"-f"},
         1,
         "join: NAME is a folder: it is not replaced\n",
         Fault::Left::kFolder},
        {"an option it does not know",
         [](const Set&, const std::string&) {},
         {"-x"},
         2,
         "usage: sh ",
         Fault::Left::kNothing},
    };
    for (const auto& shell : Shells()) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(Joined(shell) + ": " + fault.what);
            TempDir dir;
            ASSERT_EQ(::mkdir((dir / "set").c_str(), 0755), 0);
            ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
            // The quote and the dollar sign must come out literally in the messages too, not only
            // in file names.
            const Set set = MakeSet(dir / "set", "it's $HOME.avi", 3500, 1000, true);
            fault.arrange(set, dir / "out");
            // Listed after arrange, so a file, link or folder it placed counts as having been
            // there before the run.
            const std::set<std::string> before = Entries(dir / "out");
            const ProgramResult r =
                RunScript(shell, "../set/" + set.script, dir / "out", fault.args);
            EXPECT_EQ(r.status, fault.status) << r.err;
            // Only the start of the output is compared, because the usage line goes on after
            // "usage: sh ". An empty message therefore asks nothing of the output.
            EXPECT_EQ(r.err.substr(0, Expand(fault.message, set).size()),
                      Expand(fault.message, set));
            const std::string target = dir / "out/" + set.target;
            struct stat st {};
            // lstat looks at the link itself; stat would follow it and report the link to nothing
            // as absent.
            const bool there = ::lstat(target.c_str(), &st) == 0;
            switch (fault.left) {
                case Fault::Left::kNothing:
                    EXPECT_FALSE(there);
                    break;
                case Fault::Left::kOldFile:
                    EXPECT_EQ(ReadFile(target), "old");
                    break;
                case Fault::Left::kJoined:
                    EXPECT_EQ(ReadFile(target), set.bytes);
                    break;
                case Fault::Left::kLink:
                    EXPECT_TRUE(there && S_ISLNK(st.st_mode));
                    break;
                case Fault::Left::kFolder:
                    EXPECT_TRUE(there && S_ISDIR(st.st_mode));
                    break;
            }
            // No temporary left behind, whatever the end.
            std::set<std::string> after = Entries(dir / "out");
            // The target's name is taken out of both listings because the switch has already
            // judged it. All other names must be the same as before the run.
            after.erase(set.target);
            std::set<std::string> expected = before;
            expected.erase(set.target);
            EXPECT_EQ(after, expected);
        }
    }
}

// A bin folder with only the tools the script may use, those named and the rest it needs.
std::string ToolFolder(const TempDir& dir, const std::vector<std::string>& sums) {
    // Used as the whole path of a run, this folder decides which tools the script can find. A tool
    // that is in neither system folder gets no link, and no failure is reported for it here.
    const std::string bin = dir / "bin";
    ::mkdir(bin.c_str(), 0755);
    std::vector<std::string> tools = {"cat", "wc", "grep", "mv", "rm"};
    tools.insert(tools.end(), sums.begin(), sums.end());
    for (const std::string& tool : tools) {
        for (const char* folder : {"/usr/bin/", "/bin/"}) {
            // The first folder that has the tool wins. Without the break, a tool present in both
            // would be linked twice, and the second symlink would fail because the name is taken.
            if (::access((folder + tool).c_str(), X_OK) == 0) {
                EXPECT_EQ(::symlink((folder + tool).c_str(), (bin + "/" + tool).c_str()), 0);
                break;
            }
        }
    }
    return bin;
}

TEST(JoinScript, TheChecksumsAreCheckedByWhicheverToolIsThereAndSkippedWithoutOne) {
    for (const auto& shell : Shells()) {
        SCOPED_TRACE(Joined(shell));
        // Only shasum: a changed piece is found by it.
        {
            TempDir dir;
            const Set set = MakeSet(dir.Path(), "movie.avi", 3500, 1000, true);
            std::string bytes = ReadFile(set / set.pieces[2]);
            // The size stays 1000, so the check by size passes and the fault has to be found by
            // its digest.
            bytes[0] = static_cast<char>(~bytes[0]);
            WriteFile(set / set.pieces[2], bytes);
            const std::string bin = ToolFolder(dir, {"shasum"});
            ProgramResult r = RunScript(shell, set.script, set.folder, {}, bin);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(r.err, "join: piece movie.002 does not match its SHA-256 in movie.sha256\n");
        }
        // Neither tool: said, and the set joined by its sizes.
        {
            TempDir dir;
            const Set set = MakeSet(dir.Path(), "movie.avi", 3500, 1000, true);
            // With no checksum tool linked, the script has the checksum file but nothing to
            // compute a digest with.
            const std::string bin = ToolFolder(dir, {});
            const ProgramResult r = RunScript(shell, set.script, set.folder, {}, bin);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err,
                      "join: no sha256sum or shasum: the pieces are not checked against "
                      "movie.sha256\n");
            EXPECT_EQ(ReadFile(set / "movie.avi"), set.bytes);
        }
    }
}

TEST(JoinScript, ASignalWhileItCopiesLeavesNoFileAndItsStatus) {
    struct Case {
        const char* signal;
        // A shell reports death by a signal as 128 plus its number: INT is 2 and gives 130, TERM
        // is 15 and gives 143, HUP is 1 and gives 129.
        int status;
    };
    for (const auto& shell : Shells()) {
        for (const Case& c : {Case{"INT", 130}, Case{"TERM", 143}, Case{"HUP", 129}}) {
            SCOPED_TRACE(Joined(shell) + ": " + c.signal);
            TempDir dir;
            ASSERT_EQ(::mkdir((dir / "set").c_str(), 0755), 0);
            ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
            const Set set = MakeSet(dir / "set", "movie.avi", 3500, 1000, false);
            // A cat that has the script signalled as it copies the first piece.
            const std::string bin = ToolFolder(dir, {});
            ::unlink((bin + "/cat").c_str());
            // The link to the real cat has to be removed first, or this write would go through it
            // to the system's own file. PPID is the process that started this cat, the shell
            // running the script. The real cat is then run by its full path, so the copy itself
            // goes well and only the signal can end the join.
            WriteFile(bin + "/cat", std::string("#!/bin/sh\nkill -s ") + c.signal +
                                        " \"$PPID\"\nexec /bin/cat \"$@\"\n");
            // Without the execute bit the search along the path would pass this cat over and take
            // the one in /bin.
            ASSERT_EQ(::chmod((bin + "/cat").c_str(), 0755), 0);
            // The bin folder stands before /bin, so its cat is found first.
            const ProgramResult r =
                RunScript(shell, "../set/" + set.script, dir / "out", {}, bin + ":/bin");
            EXPECT_EQ(r.status, c.status) << r.err;
            // Neither the target nor a partly written temporary may remain.
            EXPECT_EQ(Entries(dir / "out"), std::set<std::string>{});
        }
    }
}

TEST(JoinScript, ShellcheckFindsNothingInAnyScript) {
    if (!OnPath("shellcheck")) GTEST_SKIP() << "no shellcheck (scripts/install-deps brings it)";
    for (const std::string& name : kNames) {
        SCOPED_TRACE(name);
        TempDir dir;
        const Set set = MakeSet(dir.Path(), name, 2500, 1000, true);
        // The double dash ends the options, so a script whose name begins with a dash is taken as
        // a file. The dialect is set to plain sh, so constructs beyond POSIX are reported.
        const ProgramResult r =
            RunProgram({"shellcheck", "-s", "sh", "--", set.script}, set.folder);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(JoinScript, TheSameSetGivesTheSameBytesAndAnotherSetOthers) {
    // Only the last piece's size varies, so texts that differ show that the script depends on the
    // sizes and not just on the names.
    const auto make = [](std::uint64_t lastSize) {
        CJoinScript script;
        script.Reset("movie.avi", "movie.sha256");
        script.Add("movie.000", 1000);
        script.Add("movie.001", lastSize);
        return script.Text();
    };
    EXPECT_EQ(make(10), make(10));
    EXPECT_NE(make(10), make(11));
    // Made afresh by Reset: nothing of the set before stays.
    CJoinScript script;
    script.Reset("other.avi", "other.sha256");
    script.Add("other.000", 5);
    script.Reset("movie.avi", "movie.sha256");
    script.Add("movie.000", 1000);
    script.Add("movie.001", 10);
    EXPECT_EQ(script.Text(), make(10));

    EXPECT_EQ(CJoinScript::PathFor("movie.kpl"), "movie.join.sh");
    // Only the last extension is replaced; the dots in the folder and in the stem stay.
    EXPECT_EQ(CJoinScript::PathFor("/a.b/my.movie.kpl"), "/a.b/my.movie.join.sh");
    // A single quote cannot stand inside single quotes, so the quoted part is closed, an escaped
    // quote follows and a new part opens: 'it' then \' then 's'.
    EXPECT_EQ(CJoinScript::Quoted("it's"), "'it'\\''s'");
    // Dollar sign, backquote and backslash stand outside the quotes, each behind a backslash, and
    // the plain letter between them gets quotes of its own.
    EXPECT_EQ(CJoinScript::Quoted("$a`\\"), "\\$'a'\\`\\\\");
    // An empty string still needs its pair of quotes, or the shell would drop the word altogether.
    EXPECT_EQ(CJoinScript::Quoted(""), "''");
}

}  // namespace
