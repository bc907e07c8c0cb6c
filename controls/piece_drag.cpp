#include "controls/piece_drag.h"

#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <string>

#include "controls/file_tree_delegate.h"
#include "document/list_actions.h"

CPieceDrag::CPieceDrag(QTreeWidget& tree, CFileTreeDelegate& delegate, int nScrollInterval,
                       int nScrollZone)
    : m_tree(tree), m_delegate(delegate), m_pTimer(new QTimer(&tree)), m_nScrollZone(nScrollZone) {
    m_pTimer->setObjectName("scrollTimer");
    m_pTimer->setInterval(nScrollInterval);
    QObject::connect(m_pTimer, &QTimer::timeout, &tree, [this] { OnTimer(); });
}

QTreeWidgetItem* CPieceDrag::ItemUnder(const QTreeWidget& tree, const QPoint& ptViewport) {
    // Below the client area lie items scrolled out of view, which the pointer is not on.
    return tree.viewport()->rect().contains(ptViewport) ? tree.itemAt(ptViewport) : nullptr;
}

void CPieceDrag::Begin(QTreeWidgetItem* pItem, const QPoint& ptViewport) {
    m_dragIndex = m_tree.indexFromItem(pItem);
    m_dropIndex = QPersistentModelIndex();
    // While the drop target shows highlighted, no other row does.
    const QList<QTreeWidgetItem*> selected = m_tree.selectedItems();
    m_selectionIndex = selected.isEmpty() ? QModelIndex() : m_tree.indexFromItem(selected.front());
    m_tree.clearSelection();
    QWidget* pViewport = m_tree.viewport();
    m_pImage = new QLabel(pViewport);
    m_pImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pImage->setPixmap(pViewport->grab(m_tree.visualItemRect(pItem)));
    m_pImage->adjustSize();
    m_pImage->show();
    MoveImage(ptViewport);
    m_ptPointer = ptViewport;
    m_bDragging = true;
    m_pTimer->start();
}

void CPieceDrag::Move(const QPoint& ptViewport) {
    m_ptPointer = ptViewport;
    MoveImage(ptViewport);
    QTreeWidgetItem* pItem = ItemUnder(m_tree, ptViewport);
    m_dropIndex = m_tree.indexFromItem(pItem);
    // Over no item the highlight stays where it was.
    if (pItem) SetDropHilight(m_dropIndex);
}

void CPieceDrag::End(const QPoint& ptViewport, CListActions* pDoc) {
    delete m_pImage;
    m_pTimer->stop();
    m_bDragging = false;
    SetDropHilight(QModelIndex());
    const QPersistentModelIndex dragIndex = m_dragIndex;
    const QPersistentModelIndex dropIndex = m_dropIndex;
    m_dragIndex = m_dropIndex = QPersistentModelIndex();
    // Where nothing moves, the selection is as before the drag.
    if (QTreeWidgetItem* pSelected = m_tree.itemFromIndex(m_selectionIndex)) {
        m_tree.setCurrentItem(pSelected);
    }
    m_selectionIndex = QPersistentModelIndex();

    QTreeWidgetItem* pDrag = m_tree.itemFromIndex(dragIndex);
    if (!pDrag || !pDoc) return;
    QTreeWidgetItem* pDrop = m_tree.itemFromIndex(dropIndex);
    if (pDrop == pDrag) return;
    if (!pDrop) {
        // Dropped outside the client area: the piece is removed, as by the delete command.
        if (!m_tree.viewport()->rect().contains(ptViewport)) {
            m_tree.setCurrentItem(pDrag);
            pDoc->RemoveAppendItem();
        }
        return;
    }
    // The only piece of a target dropped on that target: removing it would take the drop
    // target with it, and putting it back leaves everything as it was.
    if (pDrop == pDrag->parent() && pDrop->childCount() == 1) return;
    const std::string strPiece = pDrag->text(0).toStdString();
    m_tree.setCurrentItem(pDrag);
    pDoc->RemoveAppendItem();
    // The dragged item is gone; the drop item is looked up afresh.
    pDrop = m_tree.itemFromIndex(dropIndex);
    if (!pDrop) return;
    m_tree.setCurrentItem(pDrop);
    pDoc->InsertPiece(strPiece);
}

QTreeWidgetItem* CPieceDrag::GetDropHilightItem() const {
    return m_tree.itemFromIndex(m_delegate.GetDropHilight());
}

void CPieceDrag::OnTimer() {
    // On the timer, not on mouse moves, so a pointer at rest keeps scrolling at a fixed pace.
    QTreeWidgetItem* pItem = ItemUnder(m_tree, m_ptPointer);
    m_dropIndex = m_tree.indexFromItem(pItem);
    if (!pItem) return;
    const int nHeight = m_tree.viewport()->height();
    if (m_ptPointer.y() < m_nScrollZone) {
        if (QTreeWidgetItem* pAbove = m_tree.itemAbove(pItem)) m_tree.scrollToItem(pAbove);
    }
    if (m_ptPointer.y() >= nHeight - m_nScrollZone) {
        if (QTreeWidgetItem* pBelow = m_tree.itemBelow(pItem)) m_tree.scrollToItem(pBelow);
    }
    SetDropHilight(m_dropIndex);
    MoveImage(m_ptPointer);
}

void CPieceDrag::SetDropHilight(const QModelIndex& index) {
    if (QPersistentModelIndex(index) == m_delegate.GetDropHilight()) return;
    m_delegate.SetDropHilight(index);
    m_tree.viewport()->update();
}

void CPieceDrag::MoveImage(const QPoint& ptViewport) {
    if (!m_pImage) return;
    m_pImage->move(ptViewport);
    m_pImage->raise();
}
