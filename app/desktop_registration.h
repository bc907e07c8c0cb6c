#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

// The log file type on the user's desktop: what freedesktop.org desktops read under
// $XDG_DATA_HOME and $XDG_CONFIG_HOME in place of a registry of file types. A file is written
// only where it differs from what is there, never over one the user made or changed, and a
// failure is not reported: the program works on without it.
class CDesktopRegistration {
public:
    // For the program at strProgramPath, whose log files are called strTypeName.
    CDesktopRegistration(std::string strProgramPath, std::string strTypeName);

    // The MIME type of log files with its icon, the program's desktop entry, which opens files
    // and does nothing else, the program's icon, and the program as the type's default
    // application.
    void RegisterFileType() const;
    // The template installed with the program, a log file of no pieces, offered for new files:
    // in the user's templates folder and to KDE's file managers.
    void RegisterTemplate() const;

    // Where the template of the program at strProgramPath lies, in the order looked at: beside
    // it, named like it with the extension "kpl", then in ../share/kestrup/.
    static std::vector<std::string> TemplatePaths(const std::string& strProgramPath);

    static constexpr const char* kMimeType = "application/x-kestrup-log";
    static constexpr const char* kDesktopId = "kestrup.desktop";

private:
    // The installed entry, with this program's path for its open action.
    QByteArray DesktopEntry() const;
    // True when written.
    bool WriteDesktopEntry(const QString& path) const;
    // The name of a new log file made from the template.
    QString TemplateName() const;

    std::string m_strProgramPath;
    std::string m_strTypeName;
};
