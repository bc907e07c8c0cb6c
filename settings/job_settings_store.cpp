/*
 * Carries cut and join settings between the profile and the structs the jobs take. Cut settings
 * are read in two steps, StoredCutSettings and then ReadAdvancedCutSettings on its result, but
 * written in one. The log encoding, job count and recovery percentage pass through converters that
 * turn unknown stored numbers into a default.
 */
#include "settings/job_settings_store.h"

#include "engine/archive/path_rules.h"
#include "settings/cut_size_presets.h"
#include "settings/stored_values.h"

namespace settings {

CutSettings StoredCutSettings() {
    CutSettings settings;
    // An index or free size that gives no cut size leaves the one CutSettings was constructed
    // with.
    if (const auto size = CutSizeOf(kSize.Get(), kFreeSize.Get())) settings.cutSize = *size;
    settings.textCutMode = kTextCutMode.Get();
    settings.extStart = kExt.Get();
    settings.logging = kLogging.Get();
    settings.writeDir = engine::NormalizeWriteDir(engine::kNativeStyle, kCutWriteDir.Get());
    settings.flush = COutputFlush::ModeOf(kFlush.Get());
    return settings;
}

void ReadAdvancedCutSettings(CutSettings& settings) {
    settings.checksum = kChecksum.Get();
    settings.joinScript = kJoinScript.Get();
    settings.logEncoding = LogEncodingOf(kLogEncoding.Get());
    settings.jobs = JobsOf(kJobs.Get());
    settings.recoveryPercent = RecoveryPercentOf(kRecoveryPercent.Get());
}

JoinSettings StoredJoinSettings() {
    JoinSettings settings;
    settings.writeDir = engine::NormalizeWriteDir(engine::kNativeStyle, kAppendWriteDir.Get());
    settings.flush = COutputFlush::ModeOf(kFlush.Get());
    return settings;
}

// Also writes the fields that ReadAdvancedCutSettings fills, so settings that skipped that call
// overwrite the profile's values with whatever they hold there.
void StoreCutSettings(const CutSettings& settings) {
    kExt.Set(settings.extStart);
    kLogging.Set(settings.logging);
    kTextCutMode.Set(settings.textCutMode);
    kCutWriteDir.Set(settings.writeDir);
    kChecksum.Set(settings.checksum);
    kJoinScript.Set(settings.joinScript);
    kLogEncoding.Set(LogEncodingNumber(settings.logEncoding));
    kJobs.Set(static_cast<int>(settings.jobs));
    kFlush.Set(static_cast<int>(settings.flush));
    kRecoveryPercent.Set(static_cast<int>(settings.recoveryPercent));
}

// Leaves flush out: joins read the same kFlush that StoreCutSettings writes.
void StoreJoinSettings(const JoinSettings& settings) {
    kAppendWriteDir.Set(settings.writeDir);
}

LogEncoding LogEncodingOf(int nStored) {
    return nStored == 1 ? LogEncoding::kCp932 : LogEncoding::kUtf8;
}

int LogEncodingNumber(LogEncoding encoding) {
    return encoding == LogEncoding::kCp932 ? 1 : 0;
}

// Keeps 1 to kMaxJobs; -1 becomes 0 before the cast could turn it into a huge unsigned number.
unsigned JobsOf(int nStored) {
    return nStored > 0 && nStored <= kMaxJobs ? static_cast<unsigned>(nStored) : 0;
}

unsigned RecoveryPercentOf(int nStored) {
    return nStored > 0 && nStored <= kMaxRecoveryPercent ? static_cast<unsigned>(nStored) : 0;
}

}  // namespace settings
