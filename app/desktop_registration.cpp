#include "app/desktop_registration.h"

#include <QFile>
#include <QFileInfo>

#include "engine/path_rules.h"
#include "framework/desktop_files.h"
#include "framework/icon_png.h"
#include "res/icon_table.h"
#include "res/resource.h"

namespace {

constexpr const char* kExecKey = "Exec=";

QByteArray Resource(std::string_view path) {
    return desktop::ReadFile(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

// Writes bytes unless the file holds them already; true when written.
bool WriteIfDifferent(const QString& path, const QByteArray& bytes) {
    return desktop::ReadFile(path) != bytes && desktop::WriteFile(path, bytes);
}

// The SVG and the PNGs at every size of the hicolor theme; name is the context and the file's
// name without extension ("apps/kestrup").
void WriteIcon(const QString& data, const QString& name, const QByteArray& svg) {
    const QString theme = data + "/icons/hicolor/";
    WriteIfDifferent(theme + "scalable/" + name + ".svg", svg);
    for (const int size : desktop::kIconSizes) {
        WriteIfDifferent(theme + QStringLiteral("%1x%1/").arg(size) + name + ".png",
                         desktop::IconPng(svg, size));
    }
}

// A file that is there, even as a dangling link, is the user's.
void WriteIfAbsent(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) desktop::WriteFile(path, bytes);
}

// A desktop entry's lines but its open action, which names where the program lies.
QList<QByteArray> WithoutExec(const QByteArray& entry) {
    QList<QByteArray> lines = entry.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.startsWith(kExecKey); });
    return lines;
}

}  // namespace

CDesktopRegistration::CDesktopRegistration(std::string strProgramPath, std::string strTypeName)
    : m_strProgramPath(std::move(strProgramPath)), m_strTypeName(std::move(strTypeName)) {}

void CDesktopRegistration::RegisterFileType() const {
    // Compiled into a static library: registered by hand.
    Q_INIT_RESOURCE(desktop);
    const QString data = desktop::DataHome();
    if (data.isEmpty() || m_strProgramPath.empty()) return;
    const QString mime = data + "/mime";
    if (WriteIfDifferent(mime + "/packages/kestrup.xml", Resource(":/packaging/kestrup.xml")) ||
        !QFileInfo::exists(mime + "/mime.cache")) {
        desktop::RunTool("update-mime-database", {mime});
    }
    WriteIcon(data, "mimetypes/application-x-kestrup-log", Resource(res::IconImage(IDI_LOGFILE)));
    WriteIcon(data, "apps/kestrup", Resource(res::IconImage(IDR_MAINFRAME)));
    // GLib finds the applications of a type in the folder's cache, not in the entries.
    const QString applications = data + "/applications";
    if (WriteDesktopEntry(applications + "/" + kDesktopId) ||
        !QFileInfo::exists(applications + "/mimeinfo.cache")) {
        desktop::RunTool("update-desktop-database", {applications});
    }
    desktop::SetDefaultApplication(kMimeType, kDesktopId);
}

void CDesktopRegistration::RegisterTemplate() const {
    QByteArray bytes;
    for (const std::string& path : TemplatePaths(m_strProgramPath)) {
        bytes = desktop::ReadFile(QFile::decodeName(path.c_str()));
        if (!bytes.isEmpty()) break;
    }
    if (bytes.isEmpty()) return;
    const QString name = TemplateName();
    const QString folder = desktop::UserDir("TEMPLATES");
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) WriteIfAbsent(folder + '/' + name, bytes);

    // KDE's file managers take a template from an entry of their own, beside its source.
    const QString templates = desktop::DataHome() + "/templates";
    WriteIfAbsent(templates + "/.source/" + name, bytes);
    const QByteArray entry =
        "[Desktop Entry]\nType=Link\nName=" + QByteArray::fromStdString(m_strTypeName) +
        "...\nURL=.source/" + name.toUtf8() + "\nIcon=" + QByteArray(kMimeType).replace('/', '-') +
        '\n';
    WriteIfDifferent(templates + "/" + kDesktopId, entry);
}

std::vector<std::string> CDesktopRegistration::TemplatePaths(const std::string& strProgramPath) {
    using engine::PathStyle;
    const std::string_view folder = engine::FolderPart(PathStyle::kPosix, strProgramPath);
    const std::string_view name = engine::FileNamePart(PathStyle::kPosix, strProgramPath);
    const std::string file = std::string(name.substr(0, name.rfind('.'))) + ".kpl";
    return {std::string(folder) + file, std::string(folder) + "../share/kestrup/" + file};
}

QByteArray CDesktopRegistration::DesktopEntry() const {
    QList<QByteArray> lines = Resource(":/packaging/kestrup.desktop").split('\n');
    for (QByteArray& line : lines) {
        if (line.startsWith(kExecKey)) {
            line = kExecKey +
                   desktop::ExecLine(QFile::decodeName(m_strProgramPath.c_str()), "%F").toUtf8();
        }
    }
    return lines.join('\n');
}

bool CDesktopRegistration::WriteDesktopEntry(const QString& path) const {
    const QByteArray entry = DesktopEntry();
    const QByteArray existing = desktop::ReadFile(path);
    // An entry that differs in more than where the program lies is the user's own, made with a
    // menu editor, say.
    if (!existing.isEmpty() && WithoutExec(existing) != WithoutExec(entry)) return false;
    return WriteIfDifferent(path, entry);
}

QString CDesktopRegistration::TemplateName() const {
    return QString::fromStdString(m_strTypeName) + ".kpl";
}
