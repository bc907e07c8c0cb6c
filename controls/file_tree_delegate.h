#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// The join tree's items: while a name is edited every key goes to the editor, so Enter and
// Esc end the edit and reach no command or window; while a piece is dragged the drop target
// is the one row drawn highlighted. A target whose set has a checksum file shows a mark after
// its name (drawn only: the item's text stays the name).
class CFileTreeDelegate : public QStyledItemDelegate {
public:
    // Set (to the checksum file's path) on a target whose joins are checked.
    static constexpr int kChecksumRole = Qt::UserRole + 1;
    static constexpr const char* kChecksumMark = "  [SHA-256]";

    explicit CFileTreeDelegate(QObject* pParent = nullptr);

    void SetDropHilight(const QModelIndex& index) { m_dropHilight = index; }
    // Invalid when no item is shown as the drop target.
    const QPersistentModelIndex& GetDropHilight() const { return m_dropHilight; }

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override;
    // Installed on each editor, so it lives exactly as long as the edit.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    QPersistentModelIndex m_dropHilight;
};
