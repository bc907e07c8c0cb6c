/*
 * Puts the log file type, icons, desktop entry, file-manager actions and template into the user's
 * folders, or takes the per-user copies back when a system installation serves them.
 * RegisterFileType and RegisterTemplate each open the record of written files, pass their writes
 * and removals through it and save it at the end. Commands in the entries are rewritten to the
 * running program's path, and the same helpers build the bytes for writing and for recognising a
 * copy to remove. The old KDE template is outside the record and is recognised by its exact
 * contents.
 */
#include "app/desktop_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include "engine/archive/path_rules.h"
#include "framework/desktop_files.h"
#include "framework/icon_png.h"
#include "framework/written_files.h"
#include "res/icon_table.h"
#include "res/resource.h"

namespace {

constexpr const char* kExecKey = "Exec=";
constexpr const char* kMimePackage = "/mime/packages/kestrup.xml";
// Used when XDG_DATA_DIRS is unset or empty, as the XDG base directory specification lays down.
constexpr const char* kDefaultDataDirs = "/usr/local/share/:/usr/share/";

QByteArray Resource(std::string_view path) {
    return desktop::ReadFile(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

QString EntryPath(const QString& data) {
    return data + "/applications/" + CDesktopRegistration::kDesktopId;
}

// An icon's file names under the data folder with their bytes: the SVG and the PNGs at every
// size of the hicolor theme; name is the context and the name ("apps/kestrup").
QList<std::pair<QString, QByteArray>> IconFiles(const QString& data, const QString& name,
                                                const QByteArray& svg) {
    const QString theme = data + "/icons/hicolor/";
    QList<std::pair<QString, QByteArray>> files{{theme + "scalable/" + name + ".svg", svg}};
    for (const int size : desktop::kIconSizes) {
        // One arg() call fills both places of %1: a size of 48 gives "48x48/", and with the name
        // "apps/kestrup" the path ends in "hicolor/48x48/apps/kestrup.png".
        files.append({theme + QStringLiteral("%1x%1/").arg(size) + name + ".png",
                      desktop::IconPng(svg, size)});
    }
    return files;
}

// The file-manager actions: where each lies under the data folder, its resource, and whether it
// must be executable (Dolphin runs a per-user service menu only then).
struct ActionFile {
    const char* path;
    const char* resource;
    bool bExecutable;
};
// The KIO menus have the same file names as the first two actions, but in another folder; in the
// resources, where all lie together, "-kio" keeps them apart.
constexpr ActionFile kActionFiles[] = {
    {"/file-manager/actions/kestrup-cut.desktop", ":/packaging/actions/kestrup-cut.desktop", false},
    {"/file-manager/actions/kestrup-join.desktop", ":/packaging/actions/kestrup-join.desktop",
     false},
    {"/kio/servicemenus/kestrup-cut.desktop", ":/packaging/actions/kestrup-cut-kio.desktop", true},
    {"/kio/servicemenus/kestrup-join.desktop", ":/packaging/actions/kestrup-join-kio.desktop",
     true},
    {"/nemo/actions/kestrup-cut.nemo_action", ":/packaging/actions/kestrup-cut.nemo_action", false},
    {"/nemo/actions/kestrup-join.nemo_action", ":/packaging/actions/kestrup-join.nemo_action",
     false},
};

// Writing and removing both take their list from here, so an icon added here is also cleaned up
// once an installation serves it.
QList<std::pair<QString, QByteArray>> AllIconFiles(const QString& data) {
    return IconFiles(data, "mimetypes/application-x-kestrup-log",
                     Resource(res::IconImage(IDI_LOGFILE))) +
           IconFiles(data, "apps/kestrup", Resource(res::IconImage(IDR_MAINFRAME)));
}

}  // namespace

CDesktopRegistration::CDesktopRegistration(std::string strProgramPath, std::string strTypeName)
    : m_strProgramPath(std::move(strProgramPath)), m_strTypeName(std::move(strTypeName)) {}

void CDesktopRegistration::RegisterFileType() const {
    // Compiled into a static library: registered by hand.
    Q_INIT_RESOURCE(desktop);
    const QString data = desktop::DataHome();
    // Without a data folder there is nowhere to write, and without a path the commands would have
    // nothing to start.
    if (data.isEmpty() || m_strProgramPath.empty()) return;
    CWrittenFiles written(RecordPath());
    if (IsInstalled()) {
        RemoveUserCopies(written);
    } else {
        const QString mime = data + "/mime";
        const QString package = data + kMimePackage;
        // The tool runs after a write, and also when our package is in place but the cache is
        // missing, so a cache that was not built is tried again at the next start.
        if (written.Write(package, Resource(":/packaging/kestrup.xml")) ||
            (written.HoldsWhatWasWritten(package) && !QFileInfo::exists(mime + "/mime.cache"))) {
            desktop::RunTool("update-mime-database", {mime});
        }
        for (const auto& [path, bytes] : AllIconFiles(data)) written.Write(path, bytes);
        // GLib finds the applications of a type in the folder's cache, not in the entries. An
        // entry as installed (the program by name) is ours too: `cmake --install` into
        // ~/.local puts it there.
        const QString entry = EntryPath(data);
        if (written.Write(entry, DesktopEntry(), {Resource(":/packaging/kestrup.desktop")}) ||
            (written.HoldsWhatWasWritten(entry) &&
             !QFileInfo::exists(data + "/applications/mimeinfo.cache"))) {
            desktop::RunTool("update-desktop-database", {data + "/applications"});
        }
        for (const ActionFile& action : kActionFiles) {
            const QString path = data + action.path;
            const QByteArray installed = Resource(action.resource);
            // The test on Write comes first, so the execute bit is added only to a file just
            // written; at later starts the user's own change of permissions stays.
            if (written.Write(path, WithProgram(installed), {installed}) && action.bExecutable) {
                QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
            }
        }
    }
    written.Save();
    // Done in both cases, installed or not, and after the entry this id names has had its turn to
    // be written.
    desktop::SetDefaultApplication(kMimeType, kDesktopId);
}

void CDesktopRegistration::RegisterTemplate() const {
    QByteArray bytes;
    // The first candidate with contents wins; an empty file counts as none, and the search goes
    // on.
    for (const std::string& path : TemplatePaths(m_strProgramPath)) {
        bytes = desktop::ReadFile(QFile::decodeName(path.c_str()));
        if (!bytes.isEmpty()) break;
    }
    if (bytes.isEmpty()) return;
    // Comes before the check of the templates folder, so the old KDE copy goes even for a user who
    // has no such folder.
    RemoveKdeTemplate(bytes);
    const QString folder = desktop::UserDir("TEMPLATES");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    CWrittenFiles written(RecordPath());
    written.Write(folder + '/' + TemplateName(), bytes);
    written.Save();
}

// For "/usr/bin/kestrup" the folder part is "/usr/bin/", and "/usr/bin/../share" resolves to
// "/usr/share", which the default list contains.
bool CDesktopRegistration::IsInstalled() const {
    const std::string_view folder = engine::FolderPart(engine::PathStyle::kPosix, m_strProgramPath);
    const QString share =
        QDir(QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size())) + "../share")
            .canonicalPath();
    // canonicalPath() is empty for a folder that does not exist. The entry alone is not enough for
    // a yes: the folder must also be among those searched below.
    if (share.isEmpty() || !QFileInfo::exists(EntryPath(share))) return false;
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = kDefaultDataDirs;
    for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts)) {
        // Both sides are canonical, so a trailing slash or a symbolic link makes no difference.
        if (QDir(dir).canonicalPath() == share) return true;
    }
    return false;
}

std::vector<std::string> CDesktopRegistration::TemplatePaths(const std::string& strProgramPath) {
    using engine::PathStyle;
    const std::string_view folder = engine::FolderPart(PathStyle::kPosix, strProgramPath);
    const std::string_view name = engine::FileNamePart(PathStyle::kPosix, strProgramPath);
    const std::string file = engine::LogPathOf(PathStyle::kPosix, name);
    // For "/usr/bin/kestrup" these are "/usr/bin/kestrup.kpl" and
    // "/usr/bin/../share/kestrup/kestrup.kpl". A renamed program looks for a renamed file, but
    // still in the folder "kestrup".
    return {std::string(folder) + file, std::string(folder) + "../share/kestrup/" + file};
}

QByteArray CDesktopRegistration::DesktopEntry() const {
    return WithProgram(Resource(":/packaging/kestrup.desktop"));
}

QByteArray CDesktopRegistration::WithProgram(const QByteArray& bytes) const {
    // Splitting and joining at the same character keeps the other lines byte for byte, a final
    // line break included.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        // "Exec=kestrup ARGUMENTS": the installed name, then field codes and options only.
        if (!line.startsWith(kExecKey)) continue;
        // In "Exec=kestrup --cut %F" the space is at 12 and the arguments are "--cut %F"; without
        // a space they are empty.
        const qsizetype space = line.indexOf(' ');
        const QString arguments = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
        line = kExecKey +
               desktop::ExecLine(QFile::decodeName(m_strProgramPath.c_str()), arguments).toUtf8();
    }
    return lines.join('\n');
}

QString CDesktopRegistration::TemplateName() const {
    return QString::fromStdString(m_strTypeName) + ".kpl";
}

QString CDesktopRegistration::RecordPath() {
    return desktop::DataHome() + "/kestrup/written-files.sha256";
}

void CDesktopRegistration::RemoveUserCopies(CWrittenFiles& written) const {
    const QString data = desktop::DataHome();
    // The caches are rebuilt only when Remove reports that the file is gone.
    if (written.Remove(data + kMimePackage)) {
        desktop::RunTool("update-mime-database", {data + "/mime"});
    }
    // The bytes passed are what this program would write there now, so they have to come from the
    // same helpers as in RegisterFileType.
    for (const auto& [path, bytes] : AllIconFiles(data)) written.Remove(path, {bytes});
    if (written.Remove(EntryPath(data), {DesktopEntry()})) {
        desktop::RunTool("update-desktop-database", {data + "/applications"});
    }
    for (const ActionFile& action : kActionFiles) {
        written.Remove(data + action.path, {WithProgram(Resource(action.resource))});
    }
}

void CDesktopRegistration::RemoveKdeTemplate(const QByteArray& bytes) const {
    const QDir templates(desktop::DataHome() + "/templates");
    const QString name = TemplateName();
    // Compared as a whole with the file on disk, so any change to this text would leave old
    // entries behind. The icon name is the MIME type with a dash: "application-x-kestrup-log".
    const QByteArray entry =
        "[Desktop Entry]\nType=Link\nName=" + QByteArray::fromStdString(m_strTypeName) +
        "...\nURL=.source/" + name.toUtf8() + "\nIcon=" + QByteArray(kMimeType).replace('/', '-') +
        '\n';
    const QString entryPath = templates.filePath(kDesktopId);
    const QString sourcePath = templates.filePath(".source/" + name);
    // Each file is removed only after its contents match. The caller has made sure that bytes is
    // not empty, so an empty read never counts as a match.
    const bool bEntry = desktop::ReadFile(entryPath) == entry && QFile::remove(entryPath);
    const bool bSource = desktop::ReadFile(sourcePath) == bytes && QFile::remove(sourcePath);
    // The folders they made, once empty.
    if (bEntry || bSource) {
        // The inner folder goes first, as rmdir takes only empty folders; one that still holds the
        // user's files stays.
        templates.rmdir(".source");
        QDir().rmdir(templates.path());
    }
}
