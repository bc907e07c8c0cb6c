#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

class CWrittenFiles;

// The log file type on the user's desktop: what freedesktop.org desktops read under
// $XDG_DATA_HOME and $XDG_CONFIG_HOME in place of a registry of file types. Each file is
// written once, and again only while it holds what was written (a new version, a moved
// program); one the user removed or changed is left so. A failure is not reported: the
// program works on without it.
class CDesktopRegistration {
public:
    // For the program at strProgramPath, whose log files are called strTypeName.
    CDesktopRegistration(std::string strProgramPath, std::string strTypeName);

    // The MIME type of log files with its icon, the program's desktop entry, which opens files
    // and does nothing else, the program's icon and the file managers' actions "Cut with
    // Kestrup" and "Join with Kestrup", unless the system already has them from the program's
    // own installation; then the program as the type's default application.
    void RegisterFileType() const;
    // The template installed with the program, a log file of no pieces, offered for new files
    // in the user's templates folder; the entry for KDE's file managers that earlier versions
    // wrote is taken away.
    void RegisterTemplate() const;

    // True when the program lies in the bin/ of a prefix whose share/ is one of
    // $XDG_DATA_DIRS and holds the program's desktop entry: a package, or an install into a
    // system prefix.
    bool IsInstalled() const;

    // Where the template of the program at strProgramPath lies, in the order looked at: beside
    // it, named like it with the extension "kpl", then in ../share/kestrup/.
    static std::vector<std::string> TemplatePaths(const std::string& strProgramPath);

    static constexpr const char* kMimeType = "application/x-kestrup-log";
    static constexpr const char* kDesktopId = "kestrup.desktop";

private:
    // The installed entry, with this program's path for its open action.
    QByteArray DesktopEntry() const;
    // An installed entry or action file with this program's path in each of its commands.
    QByteArray WithProgram(const QByteArray& bytes) const;
    // The name of a new log file made from the template.
    QString TemplateName() const;
    // The record of what was written, beside the files.
    static QString RecordPath();
    // The per-user copies of what an installation serves, taken away where they are ours.
    void RemoveUserCopies(CWrittenFiles& written) const;
    // Where earlier versions offered the template to KDE's file managers: taken away where it
    // holds what they wrote.
    void RemoveKdeTemplate(const QByteArray& bytes) const;

    std::string m_strProgramPath;
    std::string m_strTypeName;
};
