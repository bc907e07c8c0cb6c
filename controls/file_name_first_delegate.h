#pragma once

#include <QStyledItemDelegate>

// The Cut list's paths as a person reads them in a narrow column: the file name first, then
// its folder ("movie.avi (/home/me/videos)"). Drawn only: the item's text stays the path, which
// the list, the tool tip and the accessible name go by.
class CFileNameFirstDelegate : public QStyledItemDelegate {
public:
    explicit CFileNameFirstDelegate(QObject* pParent = nullptr);

    // The text a path is drawn as.
    static QString Shown(const QString& strPath);
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};
