/*
 * Checks the piece list as an ordered sequence of path strings, measured against plain vectors of
 * strings. Short fixed lists cover adding, copying, inserting, erasing and stable sorting, and a
 * long run of random edits then checks that positions stay right as the list grows. Whole lists
 * are compared by iterating and single entries by index, so both ways of reading must agree with
 * the same expected entries.
 */
#include "engine/archive/piece_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/jobs/append_file.h"

namespace {

// Copies the list out through its iterators, so the comparison does not lean on the list's own
// equality.
std::vector<std::string> Entries(const CPieceList& list) {
    return {list.begin(), list.end()};
}

}  // namespace

TEST(PieceList, GivesBackEveryEntryAsItWasAdded) {
    // Folders shared and not, none at all, empty names, and lengths past one byte's count.
    const std::vector<std::string> entries = {
        "/d/movie.000",
        "/d/movie.001",
        "/e/f/movie.002",
        "movie.003",
        "/d/",
        "",
        "/d/" + std::string(200, 'n'),
        std::string(300, 'f') + "/x",
        "/d/movie.001",
    };
    CPieceList list;
    list.assign(entries.begin(), entries.end());
    ASSERT_EQ(list.size(), entries.size());
    EXPECT_EQ(Entries(list), entries);
    EXPECT_EQ(list.front(), entries.front());
    EXPECT_EQ(list.back(), entries.back());
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(list[i], entries[i]) << i;
    const CPieceList copy = list;
    EXPECT_EQ(copy, list);
    EXPECT_EQ(Entries(copy), entries);
}

TEST(PieceList, InsertEraseAndSortKeepTheOrderAsked) {
    CPieceList list = {"/d/b.001", "/d/a.000"};
    list.insert(1, "/e/c.002");
    list.insert(0, "/d/A.000");
    list.push_back("/d/a.003");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/d/A.000", "/d/b.001", "/e/c.002",
                                                       "/d/a.000", "/d/a.003"}));
    // Each erase moves the later entries down, so erasing 1 twice removes b.001 and then c.002;
    // index 2 of the three left is a.003.
    list.erase(1);
    list.erase(1);
    list.erase(2);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"/d/A.000", "/d/a.000"}));
    list.push_back("/d/B.001");
    list.push_back("/d/a.000");
    // Stable: the two that fold to one name keep the order they had.
    list.sort(CAppendFile::SortsBefore);
    EXPECT_EQ(Entries(list),
              (std::vector<std::string>{"/d/A.000", "/d/a.000", "/d/a.000", "/d/B.001"}));
    // The same entries with the last two swapped: equality depends on order too.
    EXPECT_NE(list, CPieceList({"/d/A.000", "/d/a.000", "/d/B.001", "/d/a.000"}));
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back("/z/q.000");
    EXPECT_EQ(Entries(list), std::vector<std::string>{"/z/q.000"});
}

// Past the first few, entries are found from every 16th: inserts and erases anywhere, checked
// against a plain vector doing the same, keep every entry where it belongs.
TEST(PieceList, EditsAnywhereInALongListMatchAVectorDoingTheSame) {
    // The fixed seed repeats the same edits on each run, so a failing step can be reproduced.
    std::mt19937 random(7);
    std::vector<std::string> model;
    CPieceList list;
    for (int step = 0; step < 600; ++step) {
        const std::size_t size = model.size();
        const std::size_t at = size == 0 ? 0 : random() % (size + 1);
        if (size > 0 && random() % 3 == 0) {
            // A position equal to size is valid for an insert, where it appends, but names no
            // entry to erase: with size 5 and at 5, entry 4 goes.
            const std::size_t gone = at == size ? size - 1 : at;
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(gone));
            list.erase(gone);
        } else {
            // The step number at the end makes every entry distinct, so a misplaced one cannot
            // pass for another.
            const std::string entry = (random() % 2 ? "/d/" : "/e/f/") +
                                      std::string(random() % 3 == 0 ? 0 : random() % 140, 'n') +
                                      std::to_string(step);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), entry);
            list.insert(at, entry);
        }
        ASSERT_EQ(list.size(), model.size()) << step;
        if (step % 50 == 0 || step > 580) {
            ASSERT_EQ(Entries(list), model) << step;
        }
        if (!model.empty()) {
            const std::size_t probe = random() % model.size();
            ASSERT_EQ(list[probe], model[probe]) << step << " at " << probe;
        }
    }
    EXPECT_GT(model.size(), 100u);
}
