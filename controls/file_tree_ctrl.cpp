#include "controls/file_tree_ctrl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

#include "controls/file_drop.h"
#include "controls/file_type_icon.h"
#include "document/list_actions.h"
#include "engine/archive/path_rules.h"
#include "engine/jobs/append_file.h"
#include "engine/jobs/checksum_check.h"
#include "engine/jobs/piece_set.h"
#include "framework/qt_text.h"
#include "res/icon_table.h"
#include "res/icons/icon_resources.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

std::string Text(const QTreeWidgetItem* pItem) {
    return pItem->text(0).toStdString();
}

}  // namespace

CFileTreeCtrl::CFileTreeCtrl(QWidget* pParent)
    : QTreeWidget(pParent),
      m_delegate(this),
      m_drag(*this, m_delegate, kScrollInterval, kScrollZone),
      m_strModuleName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) {
    setHeaderHidden(true);
    setColumnCount(1);
    // Hidden, yet read by a screen reader: named after its column, not by its number.
    headerItem()->setText(0, framework::LoadText(IDS_COLUMN_FILENAME));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAccessibleName(framework::LoadText(IDS_ACC_FILETREE));
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    // One item per scroll step, as the drag's autoscroll counts them.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Only a click on a selected target's label; F2 is the window's rename command.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setItemDelegate(&m_delegate);
    // Pieces are dragged by this control itself, on the mouse and its own timer.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(false);
    setAutoScroll(false);
    // Rows wider than the view scroll sideways, as a tree control's do, rather than lose the
    // middle of a long folder's name.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

CFileTreeCtrl::~CFileTreeCtrl() = default;

void CFileTreeCtrl::Initialize() {
    res::InitIcons();
    m_iconDefault = QIcon(framework::Utf8(res::IconImage(IDI_FILE)));
    setAcceptDrops(true);
}

bool CFileTreeCtrl::AddTarget(const CAppendFile& job) {
    auto* pTarget = new QTreeWidgetItem;
    pTarget->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    pTarget->setText(0, framework::Utf8(job.GetName()));
    pTarget->setIcon(0, GetTargetIcon(job.GetName()));
    // Joins of a set with a checksum file beside it are checked against it.
    const QString sidecar = framework::Utf8(CChecksumCheck::SidecarFor(job));
    if (QFileInfo(sidecar).isFile()) {
        pTarget->setData(0, CFileTreeDelegate::kChecksumRole, sidecar);
        pTarget->setToolTip(
            0, framework::Utf8(res::FormatString(IDS_CHECKSUM_TIP, sidecar.toStdString())));
    }
    for (const std::string& strPiece : job.GetPieceList())
        pTarget->addChild(NewPieceItem(strPiece));
    addTopLevelItem(pTarget);
    pTarget->setExpanded(true);
    return true;
}

void CFileTreeCtrl::InsertPiece(const std::string& strPath) {
    QTreeWidgetItem* pSelected = GetSelectedItem();
    if (!pSelected) return;
    QTreeWidgetItem* pParent = pSelected->parent();
    if (pParent) {
        pParent->insertChild(pParent->indexOfChild(pSelected) + 1, NewPieceItem(strPath));
    } else {
        pParent = pSelected;
        pParent->addChild(NewPieceItem(strPath));
    }
    pParent->setExpanded(true);
}

void CFileTreeCtrl::DeleteSelectedItem() {
    QTreeWidgetItem* pSelected = GetSelectedItem();
    if (!pSelected) return;
    QTreeWidgetItem* pParent = pSelected->parent();
    // A target never stands without pieces once it had some: the document drops it too.
    delete (pParent && pParent->childCount() == 1 ? pParent : pSelected);
    // The item that took the focus becomes the selection, so the commands stay at hand.
    if (QTreeWidgetItem* pCurrent = currentItem()) pCurrent->setSelected(true);
}

void CFileTreeCtrl::SortSelectedItem() {
    QTreeWidgetItem* pSelected = GetSelectedItem();
    if (!pSelected || pSelected->childCount() == 0) return;
    // The join job's own comparison, stable, so the tree shows the order that is joined.
    QList<QTreeWidgetItem*> children = pSelected->takeChildren();
    std::stable_sort(children.begin(), children.end(),
                     [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         return CAppendFile::SortsBefore(Text(a), Text(b));
                     });
    pSelected->addChildren(children);
}

std::string CFileTreeCtrl::GetSelectedText() const {
    const QTreeWidgetItem* pSelected = GetSelectedItem();
    return pSelected ? Text(pSelected) : std::string();
}

std::optional<CFileTreeCtrl::ItemPosition> CFileTreeCtrl::GetSelectedPosition() const {
    QTreeWidgetItem* pSelected = GetSelectedItem();
    if (!pSelected) return std::nullopt;
    QTreeWidgetItem* pParent = pSelected->parent();
    if (!pParent) return ItemPosition{indexOfTopLevelItem(pSelected), -1};
    return ItemPosition{indexOfTopLevelItem(pParent), pParent->indexOfChild(pSelected)};
}

bool CFileTreeCtrl::IsTargetSelected() const {
    const QTreeWidgetItem* pSelected = GetSelectedItem();
    return pSelected && !pSelected->parent();
}

void CFileTreeCtrl::EditLabel() {
    QTreeWidgetItem* pSelected = GetSelectedItem();
    if (pSelected && !pSelected->parent()) editItem(pSelected, 0);
}

void CFileTreeCtrl::EndEditLabelNow() {
    QWidget* pEditor = state() == EditingState ? indexWidget(m_editIndex) : nullptr;
    if (!pEditor) return;
    commitData(pEditor);
    closeEditor(pEditor, QAbstractItemDelegate::NoHint);
}

QTreeWidgetItem* CFileTreeCtrl::GetDropHilightItem() const {
    return m_drag.GetDropHilightItem();
}

void CFileTreeCtrl::SetPopupMenuHandler(PopupMenuHandler handler) {
    m_fnPopupMenu = std::move(handler);
}

void CFileTreeCtrl::SetDocumentFinder(DocumentFinder finder) {
    m_fnFindDocument = std::move(finder);
}

bool CFileTreeCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* pEvent) {
    // Only a target's name can be edited; a piece starts nothing.
    if (index.parent().isValid()) return false;
    const bool bEditing = QTreeWidget::edit(index, trigger, pEvent);
    if (bEditing && state() == EditingState) m_editIndex = index;
    return bEditing;
}

void CFileTreeCtrl::commitData(QWidget* pEditor) {
    QTreeWidget::commitData(pEditor);
    // The item has its new text now; the target is told by its place, for names repeat.
    QTreeWidgetItem* pTarget = itemFromIndex(m_editIndex);
    CListActions* pDoc = GetDocument();
    if (pTarget && pDoc) pDoc->RenameAppendTarget(Text(pTarget), indexOfTopLevelItem(pTarget));
}

void CFileTreeCtrl::closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint) {
    m_editIndex = QPersistentModelIndex();
    QTreeWidget::closeEditor(pEditor, hint);
}

bool CFileTreeCtrl::viewportEvent(QEvent* pEvent) {
    // The column is never narrower than the view, so a row reaches its right edge for clicks
    // and drops, as before it could scroll.
    if (pEvent->type() == QEvent::Resize) header()->setMinimumSectionSize(viewport()->width());
    return QTreeWidget::viewportEvent(pEvent);
}

void CFileTreeCtrl::contextMenuEvent(QContextMenuEvent* pEvent) {
    // A menu would take the mouse, and with it the release that ends the drag.
    if (m_drag.IsDragging()) {
        pEvent->accept();
        return;
    }
    // From the mouse at the click; from the keyboard at the pointer, wherever it rests.
    const QPoint ptScreen =
        pEvent->reason() == QContextMenuEvent::Mouse ? pEvent->globalPos() : QCursor::pos();
    ShowContextMenu(ptScreen);
    pEvent->accept();
}

void CFileTreeCtrl::dragEnterEvent(QDragEnterEvent* pEvent) {
    pEvent->setAccepted(AcceptFileDrag(pEvent));
}

void CFileTreeCtrl::dragMoveEvent(QDragMoveEvent* pEvent) {
    pEvent->setAccepted(AcceptFileDrag(pEvent));
}

void CFileTreeCtrl::dropEvent(QDropEvent* pEvent) {
    CListActions* pDoc = GetDocument();
    if (!pDoc || !AcceptFileDrag(pEvent)) {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    // A piece goes to the selection wherever it is dropped, except a numbered piece dropped
    // where no item is: that brings its whole set as a new target.
    const bool bOnItem = HitTest(pEvent->position().toPoint()) != nullptr;
    std::vector<std::string> sets;
    for (const std::string& strPath : controls::DroppedPaths(*pEvent->mimeData())) {
        if (engine::HasLogExtension(strPath)) {
            // A log file that cannot be read ends the drop.
            if (!pDoc->OpenLogFile(strPath)) return;
        } else if (!bOnItem && CPieceSet::Named(strPath)) {
            sets.push_back(strPath);
        } else {
            pDoc->InsertPiece(strPath);
        }
    }
    pDoc->OpenPieceSets(sets);
}

void CFileTreeCtrl::keyPressEvent(QKeyEvent* pEvent) {
    // A key the open label editor left alone stays with the edit: moving the focus would end it.
    if (state() == EditingState) {
        pEvent->accept();
        return;
    }
    // The menu key opens the same menu a right click does.
    if (pEvent->key() == Qt::Key_Menu) {
        ShowContextMenu(QCursor::pos());
        pEvent->accept();
    } else {
        QTreeWidget::keyPressEvent(pEvent);
    }
}

void CFileTreeCtrl::mousePressEvent(QMouseEvent* pEvent) {
    // The context menu event that follows does the right button's selecting: on an item it
    // selects it, elsewhere the selection stays.
    if (pEvent->button() == Qt::RightButton) {
        pEvent->accept();
        return;
    }
    if (pEvent->button() == Qt::LeftButton) m_ptPress = pEvent->position().toPoint();
    QTreeWidget::mousePressEvent(pEvent);
}

void CFileTreeCtrl::mouseMoveEvent(QMouseEvent* pEvent) {
    const QPoint pt = pEvent->position().toPoint();
    if (m_drag.IsDragging()) {
        m_drag.Move(pt);
        return;
    }
    if (!(pEvent->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(pEvent);
        return;
    }
    // The held button never sweeps the selection along: it drags a piece or does nothing.
    QTreeWidgetItem* pPressed = HitTest(m_ptPress);
    if (pPressed && pPressed->parent() &&
        (pt - m_ptPress).manhattanLength() >= QApplication::startDragDistance()) {
        m_drag.Begin(pPressed, pt);
    }
}

void CFileTreeCtrl::mouseReleaseEvent(QMouseEvent* pEvent) {
    const bool bEndsDrag = m_drag.IsDragging() && pEvent->button() == Qt::LeftButton;
    // The base class first: after a press on a row that was selected, it selects the row under
    // the release, which once the piece has moved is some other row.
    QTreeWidget::mouseReleaseEvent(pEvent);
    if (bEndsDrag) m_drag.End(pEvent->position().toPoint(), GetDocument());
}

CListActions* CFileTreeCtrl::GetDocument() const {
    return m_fnFindDocument ? m_fnFindDocument() : nullptr;
}

QTreeWidgetItem* CFileTreeCtrl::GetSelectedItem() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

QIcon CFileTreeCtrl::GetTargetIcon(const std::string& strName) const {
    // The type is found from the name alone: the target need not exist, and nothing is made
    // on disk to ask. A log file's type and the program itself have no icon of their own.
    const QString strFile = framework::Utf8(strName);
    if (engine::HasLogExtension(strName) || strFile == m_strModuleName) return m_iconDefault;
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(strFile);
    return types.isEmpty() ? m_iconDefault : controls::FileTypeIcon(types.front(), m_iconDefault);
}

QTreeWidgetItem* CFileTreeCtrl::NewPieceItem(const std::string& strPath) const {
    auto* pItem = new QTreeWidgetItem;
    pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    pItem->setText(0, framework::Utf8(strPath));
    // The whole path where the view shows only a part of a long one.
    pItem->setToolTip(0, pItem->text(0));
    pItem->setIcon(0, m_iconDefault);
    return pItem;
}

void CFileTreeCtrl::ShowContextMenu(const QPoint& ptScreen) {
    QTreeWidgetItem* pItem = HitTest(viewport()->mapFromGlobal(ptScreen));
    if (pItem) setCurrentItem(pItem);
    if (m_fnPopupMenu)
        m_fnPopupMenu(pItem ? IDR_POPUP_APPENDITEM : IDR_POPUP_APPENDNOITEM, ptScreen);
}

bool CFileTreeCtrl::AcceptFileDrag(QDropEvent* pEvent) const {
    return m_fnFindDocument && controls::TakeFileDrop(pEvent);
}

QTreeWidgetItem* CFileTreeCtrl::HitTest(const QPoint& ptViewport) const {
    return CPieceDrag::ItemUnder(*this, ptViewport);
}
