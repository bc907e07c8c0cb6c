/*
 * Turns the program's arguments into what start-up is to do. Qt's parser works on a decoded copy,
 * for the options, the errors and the help text, while the file names are picked from the original
 * bytes in a pass of their own. The command is FileNothing from before the parsing until the names
 * are gathered, so each early return in between means no window.
 */
#include "framework/command_line_info.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace

void CCommandLineInfo::ParseCommandLine(const std::vector<std::string>& arguments,
                                        std::string_view description) {
    // Without even a program name the defaults stay: FileNew and no files. The code below relies
    // on a first element.
    if (arguments.empty()) return;
    QStringList texts;
    for (const std::string& argument : arguments) texts << QFile::decodeName(argument.c_str());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size())));
    parser.addPositionalArgument("FILE", "A file to open.", "[FILE...]");
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption cut("cut", "Put every FILE on the Cut page, a log file too.");
    const QCommandLineOption join(
        "join", "Open every FILE on the Join page: a log file, or a numbered piece's set.");
    parser.addOptions({cut, join});

    m_nShellCommand = FileNothing;
    // parse() only reports what it found; process() would print an error and end the program
    // itself.
    const bool bParsed = parser.parse(texts);
    if (!bParsed || (parser.isSet(cut) && parser.isSet(join))) {
        const QString name = QFileInfo(texts.first()).fileName();
        const QString error =
            bParsed ? "--cut and --join cannot be given together." : parser.errorText();
        Print(stderr, QString("%1: %2\nTry '%1 --help' for more information.\n").arg(name, error));
        m_nExitCode = 2;
        return;
    }
    // Only the parser's own answer lists Qt's options, and it ends the process.
    if (parser.isSet("help-all")) parser.process(texts);
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        return;
    }
    if (parser.isSet(version)) {
        Print(stdout, QCoreApplication::applicationName() + ' ' +
                          QCoreApplication::applicationVersion() + '\n');
        return;
    }
    if (parser.isSet(cut)) m_nFilePage = Cut;
    if (parser.isSet(join)) m_nFilePage = Join;
    // Every argument is a file but the page's option and the first "--": any other option
    // would have been answered or refused. The bytes are kept, as a decoded name need not
    // encode back.
    bool bOptionsEnded = false;
    // Starts after the program's name. From "--cut a -- --join" the option and the "--" are
    // dropped, and "a" and "--join" are both kept as files.
    for (auto it = arguments.begin() + 1; it != arguments.end(); ++it) {
        if (!bOptionsEnded && (*it == "--cut" || *it == "--join")) continue;
        if (*it == "--" && !bOptionsEnded) {
            bOptionsEnded = true;
        } else {
            m_files.push_back(*it);
        }
    }
    m_nShellCommand = FileNew;
}
