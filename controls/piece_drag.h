#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

class CFileTreeDelegate;
class CListActions;
class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// A piece moved by dragging it in the Join tree, on the tree's own mouse events and timer: a
// picture of its row follows the pointer, the row under it is the one drawn highlighted, the
// view scrolls while the pointer rests near its top or bottom edge, and the release asks the
// document for the move as the delete and add commands would do it.
class CPieceDrag {
public:
    // The autoscroll timer, the tree's child named "scrollTimer", ticks every nScrollInterval
    // ms while the pointer is within nScrollZone px of the top or the bottom edge.
    CPieceDrag(QTreeWidget& tree, CFileTreeDelegate& delegate, int nScrollInterval,
               int nScrollZone);

    // The item under a point of the tree's viewport; none outside it.
    static QTreeWidgetItem* ItemUnder(const QTreeWidget& tree, const QPoint& ptViewport);

    void Begin(QTreeWidgetItem* pItem, const QPoint& ptViewport);
    void Move(const QPoint& ptViewport);
    // Dropped on another row: the piece goes after it (or to the end of that target); dropped
    // outside the view: it is removed. pDoc nullptr: nothing moves.
    void End(const QPoint& ptViewport, CListActions* pDoc);
    bool IsDragging() const { return m_bDragging; }
    // The row shown as the drop target; nullptr when none is.
    QTreeWidgetItem* GetDropHilightItem() const;

private:
    void OnTimer();
    void SetDropHilight(const QModelIndex& index);
    void MoveImage(const QPoint& ptViewport);

    QTreeWidget& m_tree;
    CFileTreeDelegate& m_delegate;
    QPointer<QLabel> m_pImage;
    bool m_bDragging = false;
    // Persistent, so that an item deleted during the drag is never touched again.
    QPersistentModelIndex m_dragIndex;
    QPersistentModelIndex m_dropIndex;
    QPersistentModelIndex m_selectionIndex;
    QPoint m_ptPointer;
    QTimer* m_pTimer;
    int m_nScrollZone;
};
