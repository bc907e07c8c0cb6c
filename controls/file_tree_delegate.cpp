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

void CFileTreeDelegate::initStyleOption(QStyleOptionViewItem* pOption,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(pOption, index);
    // In the drawn text, so the row's width (its scrolling) takes the mark in.
    if (index.data(kChecksumRole).isValid()) pOption->text += QString::fromUtf8(kChecksumMark);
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
