/*
 * Checks the declared settings against a real profile file, and the cut size table against the
 * options page. Every test starts from an empty profile; a test then copies a fixture in, writes
 * raw text through QSettings, or calls Set, and looks at what Get returns or what was stored.
 * ProfilePath and the QSettings objects here must name the same file, which follows the config
 * folder set in the environment, so that folder has to be chosen before the tests run.
 */
#include "settings/setting_value.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <functional>
#include <optional>
#include <vector>

#include "res/dialog_template.h"
#include "res/resource.h"
#include "settings/cut_size_presets.h"
#include "settings/stored_values.h"

namespace {

QString ProfilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Orlenby/Kestrup.conf";
}

// Gives empty bytes when the file cannot be opened, so a caller comparing two files must first
// check that one of them is not empty.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The temporary QSettings is destroyed at the end of its statement and writes its cleared state
// out then. Removing the file has to come after that, or the write could bring it back.
void ClearProfile() {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orlenby", "Kestrup").clear();
    QFile::remove(ProfilePath());
}

void PutProfile(const QString& fixture) {
    // QFile::copy neither overwrites a file nor makes folders, so the old profile must go and the
    // folder must exist first.
    ClearProfile();
    QDir().mkpath(QFileInfo(ProfilePath()).path());
    ASSERT_TRUE(QFile::copy(fixture, ProfilePath()));
}

// Rewrites every declared value with what it reads; a value without a declaration is lost.
template <typename T>
void Rewrite(const settings::SettingValue<T>& value, std::vector<std::function<void()>>& writes) {
    // The value is read now, while the closure is made, and written when the closure runs, so the
    // profile can be cleared in between. The setting is held by reference and must outlive the
    // list.
    writes.push_back([&value, stored = value.Get()] { value.Set(stored); });
}

class SettingValueTest : public ::testing::Test {
protected:
    void SetUp() override { ClearProfile(); }
};

// A profile the program wrote before its values were declared in one place: every value reads
// back as stored, and writing them all again gives the same file byte for byte.
TEST_F(SettingValueTest, AProfileOfThePreviousProgramReadsAndWritesTheSame) {
    const QString fixture = KESTRUP_FIXTURE_DIR "/previous_profile.conf";
    PutProfile(fixture);
    using namespace settings;
    EXPECT_EQ(kSize.Get(), 4);
    EXPECT_EQ(kFreeSize.Get(), 200000u);
    EXPECT_TRUE(kCutSelectOnly.Get());
    EXPECT_EQ(kExt.Get(), 1);
    EXPECT_FALSE(kLogging.Get());
    EXPECT_TRUE(kTextCutMode.Get());
    EXPECT_EQ(kCutWriteDir.Get(), "/home/u/出力/");
    EXPECT_EQ(kAppendWriteDir.Get(), "D:\\out/");
    EXPECT_TRUE(kLogFileSave.Get());
    EXPECT_EQ(kWindowLeft.Get(), -20);
    EXPECT_EQ(kWindowTop.Get(), 40);
    EXPECT_FALSE(kShowToolbar.Get());
    // The status bar setting is a number, not a flag: Get gives the stored kVisibleStyle as it is,
    // where a missing value gives 1.
    EXPECT_EQ(kShowStatusBar.Get(), kVisibleStyle);
    EXPECT_EQ(kActivePage.Get(), 1);
    EXPECT_EQ(kFileNameWidth.Get(), 210);
    EXPECT_EQ(kSizeWidth.Get(), 80);

    std::vector<std::function<void()>> writes;
    Rewrite(kSize, writes);
    Rewrite(kFreeSize, writes);
    Rewrite(kCutSelectOnly, writes);
    Rewrite(kExt, writes);
    Rewrite(kLogging, writes);
    Rewrite(kTextCutMode, writes);
    Rewrite(kCutWriteDir, writes);
    Rewrite(kAppendWriteDir, writes);
    Rewrite(kLogFileSave, writes);
    Rewrite(kWindowLeft, writes);
    Rewrite(kWindowTop, writes);
    Rewrite(kShowToolbar, writes);
    Rewrite(kShowStatusBar, writes);
    Rewrite(kActivePage, writes);
    Rewrite(kFileNameWidth, writes);
    Rewrite(kSizeWidth, writes);
    // All reads are done by now. Starting from no file means that each byte compared below was put
    // there by the writes and not left from the fixture.
    ClearProfile();
    for (const auto& write : writes) write();
    const QByteArray expected = ReadFile(fixture);
    // Without this, a fixture that could not be read would equal a profile that was never written.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ReadFile(ProfilePath()).toStdString(), expected.toStdString());
}

TEST_F(SettingValueTest, MissingOrUnreadableValuesGiveTheDefault) {
    using namespace settings;
    EXPECT_EQ(kSize.Get(), 3);
    EXPECT_EQ(kFreeSize.Get(), 512000u);
    EXPECT_TRUE(kLogging.Get());
    EXPECT_TRUE(kShowToolbar.Get());
    EXPECT_EQ(kShowStatusBar.Get(), 1);
    EXPECT_EQ(kCutWriteDir.Get(), "");
    EXPECT_EQ(kFileNameWidth.Get(), 150);
    EXPECT_EQ(kSizeWidth.Get(), 100);
    QSettings profile(QSettings::NativeFormat, QSettings::UserScope, "Orlenby", "Kestrup");
    // Text that is no number, and an empty text, count as missing: Size falls back to 3 and
    // Logging to true.
    profile.setValue("Settings/Size", "four");
    profile.setValue("Settings/Logging", "");
    profile.sync();
    EXPECT_EQ(kSize.Get(), 3);
    EXPECT_TRUE(kLogging.Get());
}

// Numbers are 32-bit: an unsigned one is stored as its signed bit pattern, as it always was,
// and any non-zero number is a set flag.
TEST_F(SettingValueTest, NumbersAndFlagsKeepTheirStoredForm) {
    using namespace settings;
    kFreeSize.Set(4294967295u);
    QSettings profile(QSettings::NativeFormat, QSettings::UserScope, "Orlenby", "Kestrup");
    // 4294967295 has all 32 bits set, which read as a signed number is -1.
    EXPECT_EQ(profile.value("Settings/FreeSize").toString(), "-1");
    EXPECT_EQ(kFreeSize.Get(), 4294967295u);
    // The unsigned spelling is accepted on reading too, though Set does not write it.
    profile.setValue("Settings/FreeSize", "4294967295");
    // 268435456 is 0x10000000, whose low bytes are all zero, so a flag test that kept only the low
    // bits would read false. Set(true) below stores a plain 1 in its place.
    profile.setValue("Settings/CutSelectOnly", "268435456");
    profile.sync();
    EXPECT_EQ(kFreeSize.Get(), 4294967295u);
    EXPECT_TRUE(kCutSelectOnly.Get());
    kCutSelectOnly.Set(true);
    profile.sync();
    EXPECT_EQ(profile.value("Settings/CutSelectOnly").toString(), "1");
}

TEST_F(SettingValueTest, CutSizesFollowThePresetTable) {
    // Indexes 0 to 3 ignore dwFreeSize and give a fixed size. Index 4 gives dwFreeSize itself,
    // except that 0 is no size; any other index, negative ones included, gives nothing.
    const struct {
        int nSize;
        std::uint32_t dwFreeSize;
        std::optional<std::uint32_t> cutSize;
    } cases[] = {
        {0, 100000, 637952},           {1, 100000, 730112},        {2, 100000, 1250304},
        {3, 100000, 1457152},          {4, 100000, 100000},        {4, 1, 1},
        {4, 4294967295u, 4294967295u}, {4, 0, std::nullopt},       {5, 100000, std::nullopt},
        {9, 100000, std::nullopt},     {-1, 100000, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings::CutSizeOf(c.nSize, c.dwFreeSize), c.cutSize)
            << c.nSize << " " << c.dwFreeSize;
    }
}

// The options page's size radios, in template order, are the table's indexes: each preset's
// radio carries its label, and the one after them is Free.
TEST_F(SettingValueTest, TheOptionsPageNamesThePresetsInTableOrder) {
    std::vector<std::string_view> radios;
    for (const res::DialogControl& control : res::FindDialogTemplate(IDD_CUTPROPPAGE)->controls) {
        // Picks the radios by id range but keeps them in template order, which is the order under
        // test.
        if (control.id >= IDC_SIZE_640K && control.id <= IDC_SIZE_FREE) {
            radios.push_back(control.text);
        }
    }
    // Fatal, because the checks below index radios by table position.
    ASSERT_EQ(radios.size(), settings::kCutSizePresets.size() + 1);
    for (std::size_t i = 0; i < settings::kCutSizePresets.size(); ++i) {
        // The "(&" that opens the access key ends the label, so a label that is merely the start
        // of a longer one does not match.
        EXPECT_TRUE(radios[i].starts_with(std::string(settings::kCutSizePresets[i].label) + "(&"))
            << radios[i];
    }
    EXPECT_TRUE(radios[settings::kFreeSizeIndex].starts_with("Free(&"));
}

}  // namespace
