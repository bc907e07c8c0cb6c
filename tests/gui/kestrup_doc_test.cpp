/*
 * Checks how CKestrupDoc carries settings between the profile and its members: the constructor
 * reads them, the cut and join settings take them over, and the destructor writes them back. The
 * tests therefore seed the profile first, then build the document, and expect new stored values
 * only after it is gone, at the end of a scope or by resetting a unique_ptr.
 */
#include "document/kestrup_doc.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>
#include <memory>

#include "engine/jobs/append_file.h"
#include "engine/jobs/cut_file.h"
#include "settings/profile.h"

namespace {

QSettings Profile() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orlenby", "Kestrup");
}

class KestrupDocTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }

    // SetUp runs once per test, so loops over several cases call this again to keep one case's
    // values out of the next.
    static void Reset() { Profile().clear(); }

    static void Set(const char* entry, int value) {
        profile::WriteProfileInt("Settings", entry, value);
    }
    static int Stored(const char* entry) {
        // The fallback is a number that no test stores, so a missing entry cannot pass for a
        // written one.
        return profile::GetProfileInt("Settings", entry, -12345);
    }
};

TEST_F(KestrupDocTest, FirstStartTakesTheDefaultsAndWritesAllNineAtTheEnd) {
    {
        CKestrupDoc doc;
        EXPECT_EQ(doc.m_nSize, 3);
        EXPECT_EQ(doc.m_dwFreeSize, 512000u);
        EXPECT_FALSE(doc.m_bCutSelectOnly);
        EXPECT_FALSE(doc.m_bLogFileSave);
        EXPECT_EQ(doc.m_cutSettings.cutSize, 1457152u);
        EXPECT_EQ(doc.m_cutSettings.extStart, 0);
        EXPECT_TRUE(doc.m_cutSettings.logging);
        EXPECT_FALSE(doc.m_cutSettings.textCutMode);
        EXPECT_EQ(doc.m_cutSettings.writeDir, "");
        // Nothing is written while the program runs.
        EXPECT_TRUE(Profile().allKeys().isEmpty());
    }
    // The document was destroyed at the brace above, and its destructor has written the entries by
    // now.
    QSettings settings = Profile();
    settings.beginGroup("Settings");
    QStringList keys = settings.childKeys();
    // Sorted, so that the comparison does not depend on the order in which the store returns its
    // keys.
    keys.sort();
    EXPECT_EQ(keys, QStringList({"AppendWriteDir", "CutSelectOnly", "CutWriteDir", "Ext",
                                 "FreeSize", "LogFileSave", "Logging", "Size", "TextCutMode"}));
    EXPECT_EQ(Stored("Size"), 3);
    EXPECT_EQ(Stored("FreeSize"), 512000);
    EXPECT_EQ(Stored("Logging"), 1);
    EXPECT_EQ(settings.value("CutWriteDir").toString(), "");
}

TEST_F(KestrupDocTest, SizeSettingGivesTheCutSizeAndIsWrittenBackAsRead) {
    struct Case {
        int size;
        int freeSize;
        std::uint32_t cutSize;
    };
    // Size 4 takes the free size itself, so 100000 gives 100000; with Size 2 the same 100000 is
    // ignored and the cut size is 1250304. A free size of 0 is not taken, and 1457152, the value
    // of the default Size 3, stays.
    const Case cases[] = {
        {4, 100000, 100000u},
        {2, 100000, 1250304u},
        {0, 5, 637952u},
        // No preset: the cut size keeps the value it had.
        {9, 100000, 1457152u},
        {-1, 100000, 1457152u},
        {4, 0, 1457152u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.freeSize);
        Reset();
        Set("Size", c.size);
        Set("FreeSize", c.freeSize);
        auto doc = std::make_unique<CKestrupDoc>();
        EXPECT_EQ(doc->m_cutSettings.cutSize, c.cutSize);
        doc.reset();
        // A size without a preset, such as 9 or -1, goes back as it was read and is not replaced
        // by the default.
        EXPECT_EQ(Stored("Size"), c.size);
        EXPECT_EQ(Stored("FreeSize"), c.freeSize);
    }
}

TEST_F(KestrupDocTest, StoredValuesReachTheDocumentAndTheEngine) {
    Set("Size", 1);
    Set("FreeSize", 300000);
    Set("CutSelectOnly", 1);
    Set("Ext", 1);
    Set("Logging", 0);
    Set("TextCutMode", 1);
    Set("LogFileSave", 1);
    CKestrupDoc doc;
    EXPECT_EQ(doc.m_nSize, 1);
    EXPECT_EQ(doc.m_dwFreeSize, 300000u);
    EXPECT_TRUE(doc.m_bCutSelectOnly);
    EXPECT_TRUE(doc.m_bLogFileSave);
    EXPECT_EQ(doc.m_cutSettings.extStart, 1);
    EXPECT_FALSE(doc.m_cutSettings.logging);
    EXPECT_TRUE(doc.m_cutSettings.textCutMode);
    // Size 1 decides the cut size; the stored 300000 is kept in the document but not used for it.
    EXPECT_EQ(doc.m_cutSettings.cutSize, 730112u);
}

// The folders are read in their stored form: one native separator is added where missing
// (a Windows folder such as D:\out gains a '/', not a backslash), and that form is written back.
TEST_F(KestrupDocTest, FoldersAreReadNormalisedAndWrittenBackSo) {
    const struct {
        const char* stored;
        const char* used;
    } cases[] = {
        {"D:\\out", "D:\\out/"}, {"/tmp/x", "/tmp/x/"}, {"/tmp/x/", "/tmp/x/"}, {"", ""},
        {"出力", "出力/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Reset();
        profile::WriteProfileString("Settings", "CutWriteDir", c.stored);
        profile::WriteProfileString("Settings", "AppendWriteDir", c.stored);
        auto doc = std::make_unique<CKestrupDoc>();
        EXPECT_EQ(doc->m_cutSettings.writeDir, c.used);
        EXPECT_EQ(doc->m_joinSettings.writeDir, c.used);
        doc.reset();
        // The fallback differs from all the expected folders, so an entry that was not written
        // fails the check.
        EXPECT_EQ(profile::GetProfileString("Settings", "CutWriteDir", "?"), c.used);
        EXPECT_EQ(profile::GetProfileString("Settings", "AppendWriteDir", "?"), c.used);
    }
}

TEST_F(KestrupDocTest, ChangesReachTheProfileOnlyWhenTheDocumentGoes) {
    profile::WriteProfileString("Settings", "CutWriteDir", "/tmp/pieces");
    auto doc = std::make_unique<CKestrupDoc>();
    EXPECT_EQ(doc->m_cutSettings.writeDir, "/tmp/pieces/");

    doc->m_nSize = 1;
    doc->m_bLogFileSave = true;
    doc->m_cutSettings.extStart = 1;
    EXPECT_EQ(Stored("Size"), -12345);
    // The document already works with the folder ending in a slash while the profile still holds
    // the form without it. The slash arrives there only after the reset below.
    EXPECT_EQ(profile::GetProfileString("Settings", "CutWriteDir", ""), "/tmp/pieces");

    doc.reset();
    EXPECT_EQ(Stored("Size"), 1);
    EXPECT_EQ(Stored("LogFileSave"), 1);
    EXPECT_EQ(Stored("Ext"), 1);
    EXPECT_EQ(profile::GetProfileString("Settings", "CutWriteDir", ""), "/tmp/pieces/");
}

}  // namespace
