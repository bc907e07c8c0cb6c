#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// What the program wrote among the user's desktop files, with each file's SHA-256, kept in a
// list of sha256sum's form. A file is written when it is not there and never was, or when it
// still holds what was written last; one the user removed or changed is left so for good.
class CWrittenFiles {
public:
    // The record at recordPath, read now; written back by Save when something changed.
    explicit CWrittenFiles(QString recordPath);

    // Writes bytes to path under the rule above; true when written. A file already there,
    // never recorded, that holds bytes or one of ours (the forms the program installs) counts
    // as written by the program.
    bool Write(const QString& path, const QByteArray& bytes, const QList<QByteArray>& ours = {});
    // True when path is recorded and holds what was written.
    bool HoldsWhatWasWritten(const QString& path) const;
    // Removes path when it holds what was written or, never recorded, one of ours; true when
    // removed.
    bool Remove(const QString& path, const QList<QByteArray>& ours = {});

    // Writes the record back if it changed; false when it could not be written.
    bool Save() const;

private:
    QString m_recordPath;
    // Path -> checksum in lower-case hex.
    QMap<QString, QByteArray> m_checksums;
    bool m_bChanged = false;
};
