/*
 * Splits a path at its last slash whenever a view asks for the display text.
 */
#include "controls/file_name_first_delegate.h"

CFileNameFirstDelegate::CFileNameFirstDelegate(QObject* pParent) : QStyledItemDelegate(pParent) {}

QString CFileNameFirstDelegate::Shown(const QString& strPath) {
    const qsizetype slash = strPath.lastIndexOf('/');
    // A bare name ("movie.avi") or a path ending in a slash ("/home/me/") has nothing to reorder
    // and comes back whole.
    if (slash < 0 || slash + 1 == strPath.size()) return strPath;
    // The root's files keep their slash as the folder.
    const QString folder = slash == 0 ? QStringLiteral("/") : strPath.left(slash);
    return strPath.mid(slash + 1) + QStringLiteral(" (") + folder + QStringLiteral(")");
}

QString CFileNameFirstDelegate::displayText(const QVariant& value, const QLocale&) const {
    return Shown(value.toString());
}
