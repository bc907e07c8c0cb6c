#include "controls/file_tree_delegate.h"

#include <QEvent>

CFileTreeDelegate::CFileTreeDelegate(QObject* pParent) : QStyledItemDelegate(pParent) {}

void CFileTreeDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    if (!m_dropHilight.isValid()) {
        QStyledItemDelegate::paint(pPainter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    opt.state.setFlag(QStyle::State_Selected, index == m_dropHilight);
    QStyledItemDelegate::paint(pPainter, opt, index);
}

bool CFileTreeDelegate::eventFilter(QObject* pObject, QEvent* pEvent) {
    // Accepted, the key is not looked up among the window's shortcuts and goes to the editor:
    // no command may change the tree under an open edit.
    if (pEvent->type() == QEvent::ShortcutOverride) {
        pEvent->accept();
        return true;
    }
    return QStyledItemDelegate::eventFilter(pObject, pEvent);
}
