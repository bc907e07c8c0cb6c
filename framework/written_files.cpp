/*
 * Compares files on disk with recorded checksums to decide whether they may be replaced or
 * removed. The constructor reads the record into m_checksums, Write and Remove consult and update
 * that map, and Save puts it back on disk. Files change at once, but the record changes only in
 * memory until Save runs.
 */
#include "framework/written_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "framework/desktop_files.h"

namespace {

// SHA-256 gives 32 bytes, so 64 hex digits.
constexpr int kChecksumLength = 64;

QByteArray Checksum(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A file that is there, even as a dangling link.
bool IsThere(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

CWrittenFiles::CWrittenFiles(QString recordPath) : m_recordPath(std::move(recordPath)) {
    for (const QByteArray& line : desktop::ReadFile(m_recordPath).split('\n')) {
        // "checksum  path", as sha256sum writes it.
        if (line.size() > kChecksumLength + 2 && line.at(kChecksumLength) == ' ') {
            // The path starts at index 66, after 64 digits and two separator characters, and runs
            // to the end of the line, spaces included.
            m_checksums.insert(QString::fromUtf8(line.mid(kChecksumLength + 2)),
                               line.left(kChecksumLength));
        }
    }
}

bool CWrittenFiles::Write(const QString& path, const QByteArray& bytes,
                          const QList<QByteArray>& ours) {
    // A name the record's lines cannot hold is not written at all.
    if (path.contains('\n') || bytes.isEmpty()) return false;
    const bool bThere = IsThere(path);
    const QByteArray current = bThere ? desktop::ReadFile(path) : QByteArray();
    if (m_checksums.contains(path)) {
        // A recorded file that the user deleted fails the first test as well, so it is not brought
        // back.
        if (!HoldsWhatWasWritten(path) || current == bytes) return false;
    } else if (bThere) {
        if (current != bytes && !ours.contains(current)) return false;
        // A file that already holds bytes is only entered in the record, so a later Write with new
        // bytes may replace it. One that holds another of ours goes on to be overwritten below.
        if (current == bytes) {
            m_checksums.insert(path, Checksum(bytes));
            m_bChanged = true;
            return false;
        }
    }
    if (!desktop::WriteFile(path, bytes)) return false;
    m_checksums.insert(path, Checksum(bytes));
    m_bChanged = true;
    return true;
}

bool CWrittenFiles::HoldsWhatWasWritten(const QString& path) const {
    const auto it = m_checksums.find(path);
    const QFileInfo info(path);
    // A link is refused even when its target holds the right bytes.
    if (it == m_checksums.end() || !info.isFile() || info.isSymLink()) return false;
    return Checksum(desktop::ReadFile(path)) == it.value();
}

bool CWrittenFiles::Remove(const QString& path, const QList<QByteArray>& ours) {
    const bool bOurs = m_checksums.contains(path)
                           ? HoldsWhatWasWritten(path)
                           : QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() &&
                                 ours.contains(desktop::ReadFile(path));
    if (!bOurs || !QFile::remove(path)) return false;
    // With the entry gone the path counts as never recorded, so a later Write may create the file
    // again.
    m_checksums.remove(path);
    m_bChanged = true;
    return true;
}

bool CWrittenFiles::Save() const {
    if (!m_bChanged) return true;
    QByteArray record;
    for (auto it = m_checksums.begin(); it != m_checksums.end(); ++it) {
        record += it.value() + "  " + it.key().toUtf8() + '\n';
    }
    return desktop::WriteFile(m_recordPath, record);
}
