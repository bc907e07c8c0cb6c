#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The per-user files by which freedesktop.org desktops learn about a program and its file
// types: what the registry of other systems holds. Every function fails quietly; false or
// empty then.
namespace desktop {

// $XDG_DATA_HOME (~/.local/share) and $XDG_CONFIG_HOME (~/.config).
QString DataHome();
QString ConfigHome();

// The user's folder of the given kind ("TEMPLATES") from user-dirs.dirs, as `xdg-user-dir`
// reads it; empty when none is set or it is the home folder itself.
QString UserDir(const QString& kind);

// The file's bytes; empty when it cannot be read.
QByteArray ReadFile(const QString& path);
// Writes bytes to path, making its folders, through a temporary file renamed into place; true
// when written.
bool WriteFile(const QString& path, const QByteArray& bytes);

// Makes desktopId the default application of mimeType in the user's mimeapps.list, unless that
// type has a default already; the rest of the file is kept as it is. True when written.
bool SetDefaultApplication(const QString& mimeType, const QString& desktopId);

// The Exec value of a desktop entry that starts program with arguments (field codes such as
// "%F", given as they are): the program quoted and escaped as the entry format asks.
QString ExecLine(const QString& program, const QString& arguments);

// Runs a helper program such as update-mime-database, when it is installed, and waits for it
// for a while. True when it ran and succeeded.
bool RunTool(const QString& name, const QStringList& arguments);

}  // namespace desktop
