#pragma once

#include "engine/jobs/cut_settings.h"
#include "engine/jobs/join_settings.h"

// The one mapping between the profile's stored values and the jobs' settings, for the window
// and kestrup-cli alike. Output folders are kept in their stored form (with a separator).
namespace settings {

// What the window and kestrup-cli both take from the profile: the cut size (of the stored
// preset or free size; where those give none, the engine's own), text cut mode, first number,
// logging, output folder and when to flush.
CutSettings StoredCutSettings();
// What the options sheet's third page adds for the window's cuts: the checksum file, the join
// script, the log's encoding, the writers and the recovery data. kestrup-cli takes these from its
// own options.
void ReadAdvancedCutSettings(CutSettings& settings);
JoinSettings StoredJoinSettings();

// Writes back what StoredCutSettings and ReadAdvancedCutSettings read, but the cut size, which
// the profile holds as the preset and free size.
void StoreCutSettings(const CutSettings& settings);
void StoreJoinSettings(const JoinSettings& settings);

// The stored (and the options page's) number of a log encoding and back; anything unknown is
// UTF-8, the program's own.
LogEncoding LogEncodingOf(int nStored);
int LogEncodingNumber(LogEncoding encoding);
// A stored count outside the range (a profile edited by hand) lets the program choose: 0.
unsigned JobsOf(int nStored);
// A stored percentage out of range writes no recovery data: 0.
unsigned RecoveryPercentOf(int nStored);

}  // namespace settings
