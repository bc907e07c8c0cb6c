#include "document/settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <map>
#include <optional>

#include "engine/cut_file.h"

namespace {

// The profile file as the program and the user see it.
std::unique_ptr<QSettings> Profile() {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                "Orlenby", "Kestrup");
    settings->setFallbacksEnabled(false);
    return settings;
}

// What a document holds, with its constructor's values.
struct DocumentFields {
    int nSize = 3;
    std::uint32_t dwFreeSize = 512000;
    bool bCutSelectOnly = false;
    bool bLogFileSave = false;

    void Load() { CSettings::Load(nSize, dwFreeSize, bCutSelectOnly, bLogFileSave); }
    void Save() const { CSettings::Save(nSize, dwFreeSize, bCutSelectOnly, bLogFileSave); }
};

class SettingsTest : public ::testing::Test {
protected:
    // Each test starts as the program does: no profile, the engine's values at their start.
    void SetUp() override {
        Profile()->clear();
        CCutFile::m_dwCutSize = 1457152;
        CCutFile::m_nExtStart = 0;
        CCutFile::m_bLogging = true;
        CCutFile::m_bTextCutMode = false;
        CCutFile::SetCutWriteDir("");
    }

    static void Store(const std::map<QString, QString>& values) {
        auto profile = Profile();
        for (const auto& [name, value] : values) profile->setValue("Settings/" + name, value);
    }

    static QString Stored(const QString& name) {
        return Profile()->value("Settings/" + name).toString();
    }
};

TEST_F(SettingsTest, AFirstStartUsesTheDefaultsAndWritesAllNineOnlyAtTheEnd) {
    DocumentFields doc;
    doc.Load();
    EXPECT_EQ(doc.nSize, 3);
    EXPECT_EQ(doc.dwFreeSize, 512000u);
    EXPECT_FALSE(doc.bCutSelectOnly);
    EXPECT_FALSE(doc.bLogFileSave);
    EXPECT_EQ(CCutFile::m_dwCutSize, 1457152u);
    EXPECT_EQ(CCutFile::m_nExtStart, 0);
    EXPECT_TRUE(CCutFile::m_bLogging);
    EXPECT_FALSE(CCutFile::m_bTextCutMode);
    EXPECT_EQ(CCutFile::GetCutWriteDir(), "");
    // Reading writes nothing; changes made during the run stay in memory until the end.
    doc.nSize = 4;
    CCutFile::m_bTextCutMode = true;
    EXPECT_TRUE(Profile()->allKeys().isEmpty());

    doc.Save();
    const std::map<QString, QString> expected = {
        {"Size", "4"},       {"FreeSize", "512000"}, {"CutSelectOnly", "0"},
        {"Ext", "0"},        {"Logging", "1"},       {"TextCutMode", "1"},
        {"CutWriteDir", ""}, {"AppendWriteDir", ""}, {"LogFileSave", "0"},
    };
    auto profile = Profile();
    EXPECT_EQ(profile->allKeys().size(), static_cast<qsizetype>(expected.size()));
    for (const auto& [name, value] : expected) {
        EXPECT_TRUE(profile->contains("Settings/" + name)) << name.toStdString();
        EXPECT_EQ(Stored(name), value) << name.toStdString();
    }
}

TEST_F(SettingsTest, StoredValuesReachTheDocumentAndTheEngine) {
    Store({{"Size", "1"},
           {"FreeSize", "300000"},
           {"CutSelectOnly", "1"},
           {"Ext", "1"},
           {"Logging", "0"},
           {"TextCutMode", "1"},
           {"LogFileSave", "1"}});
    DocumentFields doc;
    doc.Load();
    EXPECT_EQ(doc.nSize, 1);
    EXPECT_EQ(doc.dwFreeSize, 300000u);
    EXPECT_TRUE(doc.bCutSelectOnly);
    EXPECT_TRUE(doc.bLogFileSave);
    EXPECT_EQ(CCutFile::m_nExtStart, 1);
    EXPECT_FALSE(CCutFile::m_bLogging);
    EXPECT_TRUE(CCutFile::m_bTextCutMode);
    EXPECT_EQ(CCutFile::m_dwCutSize, 730112u);
}

// The cut size from "Size" and "FreeSize"; where the table has no size, the cut size keeps
// the value it had (here one set before loading) and the values read are written back as read.
TEST_F(SettingsTest, TheCutSizeFollowsThePresetTable) {
    struct Case {
        const char* size;
        const char* freeSize;
        std::uint32_t cutSize;
    };
    constexpr std::uint32_t kBefore = 4242;
    const Case cases[] = {
        {"0", "100000", 637952},          {"1", "100000", 730112},   {"2", "100000", 1250304},
        {"3", "100000", 1457152},         {"4", "100000", 100000},   {"4", "1", 1},
        {"9", "100000", kBefore},         {"-1", "100000", kBefore}, {"4", "0", kBefore},
        {"4", "4294967295", 4294967295u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.freeSize);
        Profile()->clear();
        Store({{"Size", c.size}, {"FreeSize", c.freeSize}});
        CCutFile::m_dwCutSize = kBefore;
        DocumentFields doc;
        doc.Load();
        EXPECT_EQ(CCutFile::m_dwCutSize, c.cutSize);
        doc.Save();
        EXPECT_EQ(Stored("Size"), c.size);
        EXPECT_EQ(Stored("FreeSize").toLongLong() & 0xFFFFFFFF, QString(c.freeSize).toLongLong());
    }
}

TEST_F(SettingsTest, ThePresetsFromTheOptionsDialogUseTheSameTable) {
    EXPECT_EQ(CSettings::PresetCutSize(2, 200000), 1250304u);
    EXPECT_EQ(CSettings::PresetCutSize(4, 200000), 200000u);
    EXPECT_EQ(CSettings::PresetCutSize(-1, 200000), std::nullopt);
    EXPECT_EQ(CSettings::PresetCutSize(5, 200000), std::nullopt);
    EXPECT_EQ(CSettings::PresetCutSize(4, 0), std::nullopt);
    CCutFile::m_dwCutSize = 777;
    CSettings::ApplyPreset(-1, 200000);
    EXPECT_EQ(CCutFile::m_dwCutSize, 777u);
    CSettings::ApplyPreset(4, 200000);
    EXPECT_EQ(CCutFile::m_dwCutSize, 200000u);
}

// The folders pass through the engine's setters: one native separator is added where missing
// (a Windows folder such as D:\out gains a '/', not a backslash), and that form is written back.
TEST_F(SettingsTest, FoldersAreReadNormalisedAndWrittenBackSo) {
    struct Case {
        const char* stored;
        const char* used;
    };
    const Case cases[] = {
        {"D:\\out", "D:\\out/"}, {"/tmp/x", "/tmp/x/"}, {"/tmp/x/", "/tmp/x/"}, {"", ""},
        {"出力", "出力/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Profile()->clear();
        Store({{"CutWriteDir", c.stored}, {"AppendWriteDir", c.stored}});
        DocumentFields doc;
        doc.Load();
        EXPECT_EQ(CCutFile::GetCutWriteDir(), c.used);
        doc.Save();
        EXPECT_EQ(Stored("CutWriteDir").toStdString(), c.used);
        EXPECT_EQ(Stored("AppendWriteDir").toStdString(), c.used);
    }
}

}  // namespace
