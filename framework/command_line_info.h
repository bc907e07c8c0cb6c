#pragma once

#include <list>
#include <string>
#include <string_view>
#include <vector>

// What the program was started with: the files named, in order, and what start-up is to do.
// Options are --help, --help-all (which adds Qt's own options and ends the process),
// --version, and --cut or --join, the page every file goes to; "--" ends them; every other
// argument is a file. Qt's options are taken out
// before, by Qt or by main().
class CCommandLineInfo {
public:
    enum ShellCommand {
        // A new document, which reads the files named itself: they are never opened through
        // the framework.
        FileNew,
        // No window: an option was answered, or the command line was wrong.
        FileNothing,
    };

    // Parses arguments, the program's name first, as bytes. Help and version are printed on
    // standard output and a usage error on standard error, with description heading the help.
    void ParseCommandLine(const std::vector<std::string>& arguments, std::string_view description);

    // Where the files go: by their kind (a log file to the join list, any other to the cut
    // list), or all of them to one page, as a file manager's action asks.
    enum FilePage {
        ByKind,
        Cut,
        Join,
    };

    ShellCommand m_nShellCommand = FileNew;
    FilePage m_nFilePage = ByKind;
    // The files named, in order, byte for byte as given.
    std::list<std::string> m_files;
    // The program's exit status after FileNothing: 0 for an answered option, 2 for a usage error.
    int m_nExitCode = 0;
};
