#include "settings/profile.h"

#include <QSettings>
#include <QString>
#include <memory>

namespace profile {
namespace {

QString Key(std::string_view section, std::string_view entry) {
    return QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())) + '/' +
           QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
}

// A fresh object per call: cheap, and it rereads the file, so another process's (or test's)
// changes are seen. Fallbacks off so nothing is picked up from Orlenby.conf or /etc/xdg.
std::unique_ptr<QSettings> Open() {
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                "Orlenby", "Kestrup");
    settings->setFallbacksEnabled(false);
    return settings;
}

}  // namespace

int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) {
    const QVariant value = Open()->value(Key(section, entry));
    if (!value.isValid()) return defaultValue;
    bool ok = false;
    // Stored as text in INI files; a 32-bit value written as unsigned reads back wrapped.
    const qlonglong number = value.toString().toLongLong(&ok);
    return ok ? static_cast<int>(number) : defaultValue;
}

std::string GetProfileString(std::string_view section, std::string_view entry,
                             std::string_view defaultValue) {
    const QVariant value = Open()->value(Key(section, entry));
    if (!value.isValid()) return std::string(defaultValue);
    return value.toString().toStdString();
}

void WriteProfileInt(std::string_view section, std::string_view entry, int value) {
    Open()->setValue(Key(section, entry), value);
}

void WriteProfileString(std::string_view section, std::string_view entry, std::string_view value) {
    Open()->setValue(Key(section, entry),
                     QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

}  // namespace profile
