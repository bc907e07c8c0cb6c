/*
 * Reads and edits the small text files in which a desktop keeps a user's folders and default
 * programs, and runs helper tools. ReadFile and WriteFile do the disk work: UserDir looks a folder
 * up in user-dirs.dirs, and SetDefaultApplication reads mimeapps.list, adds a line and writes the
 * whole file back. ExecLine works on text alone. No file contents are kept between calls, so each
 * lookup reads the file again.
 */
#include "framework/desktop_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace desktop {
namespace {

constexpr int kToolTimeoutMs = 10000;
constexpr const char* kDefaultGroup = "[Default Applications]";

// Characters that make the desktop entry format ask for an argument in quotes.
bool NeedsQuotes(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : argument) {
        if (reserved.contains(c)) return true;
    }
    // An empty argument needs quotes too, or it would vanish from the line.
    return argument.isEmpty();
}

// A value of user-dirs.dirs: "$HOME/Templates" or "/absolute/path", in double quotes, with
// backslash escapes.
QString UserDirValue(QString value) {
    value = value.trimmed();
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"')) return {};
    value = value.mid(1, value.size() - 2);
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Stepping over the backslash takes the next character literally, so \" gives a plain
        // quote. A lone backslash at the end stays.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        unescaped += value[i];
    }
    if (unescaped.startsWith("$HOME")) return QDir::homePath() + unescaped.mid(5);
    return QDir::isAbsolutePath(unescaped) ? unescaped : QString();
}

}  // namespace

QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString UserDir(const QString& kind) {
    const QString key = "XDG_" + kind + "_DIR";
    // The environment gives the starting value. A matching line in the file replaces it, even with
    // an empty result when its value is malformed, and the last of several lines wins.
    QString dir = qEnvironmentVariable(key.toLatin1().constData());
    const QByteArray file = ReadFile(ConfigHome() + "/user-dirs.dirs");
    for (const QByteArray& line : file.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(key + '=')) dir = UserDirValue(text.mid(key.size() + 1));
    }
    if (dir.isEmpty()) return {};
    dir = QDir::cleanPath(dir);
    // Both sides are cleaned before comparing, so "$HOME/" with its trailing slash still counts as
    // the home folder.
    return dir == QDir::cleanPath(QDir::homePath()) ? QString() : dir;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    // After a short write commit is not reached, and QSaveFile then discards its temporary file
    // and leaves the old one in place.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool SetDefaultApplication(const QString& mimeType, const QString& desktopId) {
    const QString path = ConfigHome() + "/mimeapps.list";
    QList<QByteArray> lines = ReadFile(path).split('\n');
    // split gives an empty last piece after a final newline. It is dropped because the join below
    // adds that newline again, and the file would otherwise gain a blank line at each write.
    if (lines.back().isEmpty()) lines.removeLast();
    qsizetype header = -1;
    bool inGroup = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('[')) {
            inGroup = line == kDefaultGroup;
            // A new entry goes under the first such header, but the scan goes on, as a repeated
            // group further down may already hold the type.
            if (inGroup && header < 0) header = i;
        } else if (inGroup && line.left(line.indexOf('=')).trimmed() == mimeType.toUtf8()) {
            return false;
        }
    }
    const QByteArray entry = (mimeType + '=' + desktopId).toUtf8();
    if (header >= 0) {
        lines.insert(header + 1, entry);
    } else {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty()) lines.append(QByteArray());
        lines.append(kDefaultGroup);
        lines.append(entry);
    }
    return WriteFile(path, lines.join('\n') + '\n');
}

QString ExecLine(const QString& program, const QString& arguments) {
    QString quoted = program;
    if (NeedsQuotes(program)) {
        quoted = "\"";
        for (const QChar c : program) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    QString value;
    // The quoted text is escaped a second time as a value of the entry file, and a percent sign is
    // doubled so that it is not read as a field code. A $ in the program thus ends as \\$ and a
    // backslash as four. The arguments are appended after this loop, or "%F" would turn into
    // "%%F".
    for (const QChar c : quoted) {
        if (c == '%') {
            value += "%%";
        } else if (c == '\\') {
            value += "\\\\";
        } else if (c == '\n') {
            value += "\\n";
        } else if (c == '\t') {
            value += "\\t";
        } else if (c == '\r') {
            value += "\\r";
        } else {
            value += c;
        }
    }
    return arguments.isEmpty() ? value : value + ' ' + arguments;
}

bool RunTool(const QString& name, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) return false;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // The wait also fails when the program could not be started. After a kill, the second wait
    // lets the process end before the QProcess is destroyed.
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace desktop
