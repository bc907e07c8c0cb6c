#include "cli/join_options.h"

#include "cli/argument_parser.h"
#include "cli/cli_texts.h"
#include "cli/cut_options.h"
#include "settings/job_settings_store.h"

JoinOptions DefaultJoinOptions() {
    JoinOptions options;
    options.settings = settings::StoredJoinSettings();
    return options;
}

ParseResult ParseJoinArguments(const std::vector<std::string>& args, JoinOptions& options,
                               std::string& error) {
    CArgumentParser parser;
    parser.AddFlag("--yes", [&] { options.yesToOverwrite = true; });
    AddSyncFlags(parser, options.settings.flush);
    AddProgressFlags(parser, options.progress);
    const auto out = [&](const std::string& value) -> std::string {
        options.settings.writeDir = value;
        return {};
    };
    parser.AddValue("--out", out);
    parser.AddValue("-o", out);
    parser.AddValue("--name", [&](const std::string& value) -> std::string {
        options.name = value;
        return {};
    });
    if (const ParseResult result = parser.Parse(args, options.files, error);
        result != ParseResult::kRun) {
        return result;
    }
    if (options.files.empty()) {
        error = GetText(Text::kNoLogToJoin);
        return ParseResult::kUsageError;
    }
    // A folder named - is ./-.
    options.toStandardOutput = options.settings.writeDir == "-";
    if (options.toStandardOutput) options.settings.writeDir.clear();
    if (options.name.find('/') != std::string::npos || options.name == "." ||
        options.name == "..") {
        error = FormatText(Text::kNameNotPath, {options.name});
        return ParseResult::kUsageError;
    }
    return ParseResult::kRun;
}

std::string JoinUsage(const JoinOptions& defaults) {
    return "usage: kestrup-cli join [--out DIR] [--sync | --no-sync] [-q] [--progress] [--yes]\n"
           "                        LOG.kpl...\n"
           "       kestrup-cli join [--out DIR] [--sync | --no-sync] [-q] [--progress] [--yes]\n"
           "                        [--name NAME] PIECE...\n"
           "       kestrup-cli join --out - [options] LOG.kpl | PIECE...\n"
           "\n"
           "Joins the pieces each log file names, in order, into the file it was cut from.\n"
           "The pieces are read from the log file's folder.\n"
           "\n"
           "Without a log file, any piece of a set (movie.003, or movie.*) names the set: the\n"
           "numbered pieces of that name in that folder, from movie.000 or movie.001 upward\n"
           "with no number missing (.999 then .1000), are joined into movie, or into NAME.\n"
           "A .kpl is never taken for a piece: given with pieces of its own set, it is left\n"
           "out; other files of the set's name (movie.avi) are passed over. Pieces that do\n"
           "not look like one cut (a piece before the last not of the others' size, or a\n"
           "log file beside them that names other pieces) are asked about first.\n"
           "\n"
           "With a checksum file beside the log file or the pieces (movie.sha256, from cut\n"
           "--checksum), the joined file is read back as it is written and checked against\n"
           "it; the result line says whether it matches. A file that does not match is kept.\n"
           "\n"
           "With recovery data beside the log file (movie.par2 or its volumes, from cut\n"
           "--recovery or par2 create) and a piece missing or not of its length, the join\n"
           "first checks the set and, when the recovery blocks suffice, offers to rebuild the\n"
           "pieces ([r]epair/[j]oin as it is; --yes answers repair), keeping the bytes of a\n"
           "damaged piece as movie.003.1.\n"
           "\n"
           "  --out DIR    write the joined file into DIR; a relative DIR is made below the log\n"
           "               file's folder (now " +
           (defaults.settings.writeDir.empty() ? std::string("none: the log file's folder")
                                               : defaults.settings.writeDir) +
           ")\n"
           "  -o -, --out -\n"
           "               write the joined bytes to standard output, for one set; messages go\n"
           "               to standard error. The check against the set's checksum file or\n"
           "               recovery data is told after the last byte (exit 1): the reader has\n"
           "               the bytes by then. A repair offered first comes before the first\n"
           "               byte. A folder named - is ./-\n"
           "  --name NAME  the file a set of pieces without a log file is joined into (one\n"
           "               set only; default: the pieces' name without the number)\n" +
           SyncUsage(defaults.settings.flush) +
           "  --yes        answer Yes when the joined file already exists or the pieces may\n"
           "               not come from one cut, and repair to the offer to rebuild lost\n"
           "               pieces\n" +
           ProgressUsage() +
           "  -h, --help   show this text\n"
           "\n"
           "Questions are asked on the terminal; without one, they are answered No or Cancel.\n"
           "When a piece is missing, put in its disk and press r to retry.\n"
           "Ctrl+C finishes the piece under way and ends the run.\n"
           "Exit status: 0 when every log file and set was joined completely, 1 when a run\n"
           "ended early, a log file could not be read, a set has a piece missing, or the\n"
           "joined file does not match its checksum file or that file does not parse (with\n"
           "--out -, also standard output that cannot be written), 2 for a usage error.\n";
}
