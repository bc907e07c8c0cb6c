#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "cli/language.h"
#include "platform/prompt.h"

// The command line's own texts, one table per language (cli/language.h). The engine's
// messages are the program's strings in Japanese, and have English forms of their own here.
enum class Text {
    kCompleted,
    kCancelled,
    kStoppedAtExistingPiece,
    kStoppedAtExistingFile,
    kTerminated,
    kFailed,
    kOnePiece,
    kPieces,
    kPiecesJoined,
    kYes,
    kNo,
    kRetry,
    kCancel,
    kKeysYesNo,
    kKeysRetryCancel,
    kKeysConfirm,
    kRepair,
    kJoin,
    kKeysRepairJoin,
    kEmptyFile,
    kTryHelp,
    kNoCommand,
    kUnknownCommand,
    kUnknownOption,
    kNeedsValue,
    kAmbiguousOption,
    kTakesNoValue,
    kNotCutSize,
    kNotPieceCount,
    kBadStart,
    kBadLogEncoding,
    kBadJobs,
    kSizeAndPieces,
    kNoFileToCut,
    kTooFewBytes,
    kNoLogToJoin,
    kNameNotPath,
    kNameNeedsOneSet,
    kNoLogGiven,
    kManyPieces,
    kManyPiecesQuestion,
    kManyPiecesNotCut,
    kNameNotInCp932,
    kLogEndsEarly,
    kLogUnreadable,
    kNoFirstPiece,
    kPieceMissing,
    kFolderUnreadable,
    kLeftOut,
    kNeitherLogNorPiece,
    kNoChecksumFile,
    kChecksumUnreadable,
    kChecksumLineBad,
    kCancelNotice,
    kCancelPhaseNotice,
    kTerminateNotice,
    kFigures,
    kRecoveryVolume,
    kRecoveryVolumes,
    kRebuildQuestion,
    kRepairFailed,
    kRebuilt,
    kCutting,
    kJoining,
    kPhaseFinishing,
    kPhaseChecking,
    kPhaseRebuilding,
    kKeptAs,
    kNotAPiece,
    kStopped,
    kRecoveryNotUsed,
    kDoesNotMatch,
    kRebuildAndRejoin,
    kJoinedAsItIs,
    kInterrupted,
    kSizeNotNumber,
    kSizeBadSuffix,
    kSizeNotWhole,
    kSizeOutOfRange,
    kCount,
};

// The text in the language given, or in this process's.
std::string_view GetText(Text text, Language language = CurrentLanguage());

// The text with %1, %2... replaced by the arguments in order.
std::string FormatText(Text text, std::initializer_list<std::string_view> args,
                       Language language = CurrentLanguage());

// The engine's message id as a line of the command line: what went wrong, the file it is about
// (shown by Printable, in quotes; none when path is empty) and the system's reason for error
// (strerror, which the C library translates; none for 0).
std::string EngineMessage(platform::StringId id, std::string_view path, int error,
                          Language language = CurrentLanguage());
