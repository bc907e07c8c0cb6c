/*
 * Covers how named files are sorted into sets, logs and others, and how a list of join targets is
 * edited. The helpers build a job from a name and pieces, then flatten the list or a job to plain
 * strings, so that each step is checked by comparing whole vectors. The editing steps build on
 * each other, so their order matters.
 */
#include "engine/jobs/join_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/jobs/append_file.h"

namespace {

// Position -1 appends, which keeps the pieces in the order given.
std::unique_ptr<CAppendFile> Target(const std::string& name, std::vector<std::string> pieces) {
    auto job = std::make_unique<CAppendFile>(name);
    for (const std::string& piece : pieces) job->InsertFile(piece, -1);
    return job;
}

std::vector<std::string> Names(const CJoinList& list) {
    std::vector<std::string> names;
    for (const auto& job : list) names.push_back(job->GetName());
    return names;
}

std::vector<std::string> Pieces(const CAppendFile& job) {
    return {job.GetPieceList().begin(), job.GetPieceList().end()};
}

}  // namespace

// Three of the ten paths are numbered pieces and fold into two sets, leaving seven files in the
// order named. Folder and stem both count: /d/movie.kpl is the log of a set, /e/movie.kpl just a
// log. The extension matches in either case, and /d/.000 has no stem and so starts no set.
TEST(JoinList, SortsNamedFilesIntoFilesInOrderAndEachSetOnce) {
    using Role = CJoinList::Role;
    const CJoinList::Sources sources = CJoinList::SourcesOf({
        "/d/movie.003",
        "/d/b.KPL",
        "/d/movie.kpl",
        "/d/movie.avi",
        "/d/notes.txt",
        "/d/movie.000",
        "/e/movie.kpl",
        "/d/a.kpl",
        "/d/show.001",
        "/d/.000",
    });
    ASSERT_EQ(sources.sets.size(), 2u);
    EXPECT_EQ(sources.sets[0].GetFolder() + sources.sets[0].GetStem(), "/d/movie");
    EXPECT_EQ(sources.sets[1].GetFolder() + sources.sets[1].GetStem(), "/d/show");
    const std::vector<std::pair<std::string, Role>> expected = {
        {"/d/b.KPL", Role::kLog},        {"/d/movie.kpl", Role::kSetsLog},
        {"/d/movie.avi", Role::kOfASet}, {"/d/notes.txt", Role::kOther},
        {"/e/movie.kpl", Role::kLog},    {"/d/a.kpl", Role::kLog},
        {"/d/.000", Role::kOther},
    };
    ASSERT_EQ(sources.files.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sources.files[i].path, expected[i].first) << i;
        EXPECT_EQ(sources.files[i].role, expected[i].second) << expected[i].first;
    }
}

TEST(JoinList, RefusesASecondTargetOfOneNameButNotASecondNew) {
    CJoinList list;
    JoinSettings settings;
    settings.writeDir = "/out/";
    list.SetSettings(settings);
    ASSERT_NE(list.Add(Target("movie.avi", {"movie.000"})), nullptr);
    // Refused by name alone, though its pieces differ; the check of list.front() below shows that
    // the first target keeps its own.
    EXPECT_EQ(list.Add(Target("movie.avi", {"other.000"})), nullptr);
    list.AddNew();
    list.AddNew();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"movie.avi", "New", "New"}));
    for (const auto& job : list) EXPECT_EQ(job->GetSettings().writeDir, "/out/");
    EXPECT_EQ(Pieces(*list.front()), (std::vector<std::string>{"movie.000"}));

    settings.writeDir = "/later/";
    // Settings reach the targets already in the list as well as those added later, which the loop
    // above checks.
    list.SetSettings(settings);
    for (const auto& job : list) EXPECT_EQ(job->GetSettings().writeDir, "/later/");
}

TEST(JoinList, EditsTargetsByPosition) {
    CJoinList list;
    list.Add(Target("a", {"a.001", "A.000"}));
    list.Add(Target("b", {"b.000"}));

    EXPECT_TRUE(list.InsertPiece(0, 0, "x"));
    // A position inserts after that piece and -1 at the end: x after 0 lands between a.001 and
    // A.000, and y goes last. A position past the pieces or the targets returns false and changes
    // nothing.
    EXPECT_TRUE(list.InsertPiece(0, -1, "y"));
    EXPECT_FALSE(list.InsertPiece(0, 9, "z"));
    EXPECT_FALSE(list.InsertPiece(2, -1, "z"));
    EXPECT_EQ(Pieces(*list.Find(0)), (std::vector<std::string>{"a.001", "x", "A.000", "y"}));

    EXPECT_TRUE(list.SortPieces(0));
    EXPECT_FALSE(list.SortPieces(-1));
    EXPECT_EQ(Pieces(*list.Find(0)), (std::vector<std::string>{"A.000", "a.001", "x", "y"}));

    // An empty name is accepted, while a position without a target is ignored.
    list.Rename(1, "");
    list.Rename(5, "nobody");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", ""}));

    EXPECT_EQ(list.Remove(0, 1, false), CAppendFile::kRemovedPiece);
    EXPECT_EQ(Pieces(*list.Find(0)), (std::vector<std::string>{"A.000", "x", "y"}));
    EXPECT_EQ(list.Remove(3, -1, false), CAppendFile::kNotFound);
    // The last piece of a target takes the target with it.
    EXPECT_EQ(list.Remove(1, 0, false), CAppendFile::kDestroyed);
    // Piece -1 means the whole target, here with three pieces still in it. It is at position 0 and
    // the only one left, so the list ends empty.
    EXPECT_EQ(list.Remove(0, -1, false), CAppendFile::kDestroyed);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.Find(0), nullptr);
}
