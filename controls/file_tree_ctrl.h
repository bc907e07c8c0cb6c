#pragma once

#include <QIcon>
#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>

#include "controls/file_tree_delegate.h"
#include "controls/piece_drag.h"
#include "document/file_tree_port.h"

class CAppendFile;
class CListActions;

// The Join page's tree: each join target a top-level item in the join list's order, its pieces
// its children in piece-list order. The document keeps it in step with the join list and finds
// what the user chose by its position, through its port; the tree reports dropped files, a
// target's new name and pieces moved by dragging as the document's CListActions.
class CFileTreeCtrl : public QTreeWidget, public CFileTreePort {
    Q_OBJECT

public:
    // Shows context menu nMenuId at ptScreen; the chosen command is the owner's to route.
    using PopupMenuHandler = std::function<void(unsigned nMenuId, const QPoint& ptScreen)>;
    // Where drops, edits and drags go; nullptr while there is no document.
    using DocumentFinder = std::function<CListActions*()>;

    static constexpr int kScrollInterval = 100;  // ms per autoscroll tick while dragging
    static constexpr int kScrollZone = 20;       // px at the top and the bottom edge

    explicit CFileTreeCtrl(QWidget* pParent = nullptr);
    ~CFileTreeCtrl() override;

    // Once, when the page is set up: the default icon and drops from file managers.
    void Initialize();
    // A target item at the end with a child per piece, expanded. Always true.
    bool AddTarget(const CAppendFile& job) override;
    // A piece item after the selected piece, or last under the selected target; the parent is
    // expanded and the selection stays. Nothing when nothing is selected.
    void InsertPiece(const std::string& strPath) override;
    // The selected item, or its target when it is the target's only piece.
    void DeleteSelectedItem() override;
    // Orders the selected item's children as the join job orders its pieces.
    void SortSelectedItem() override;
    // Empty when nothing is selected.
    std::string GetSelectedText() const override;
    std::optional<ItemPosition> GetSelectedPosition() const override;
    bool IsTargetSelected() const override;
    // Starts editing the selected target's name; nothing for a piece or no selection.
    void EditLabel() override;
    // Ends an open edit, keeping the typed name, as a click elsewhere would.
    void EndEditLabelNow() override;
    // The item shown as the drop target while a piece is dragged.
    QTreeWidgetItem* GetDropHilightItem() const;
    bool IsDragging() const { return m_drag.IsDragging(); }

    void SetPopupMenuHandler(PopupMenuHandler handler);
    // Drops are refused and edits and drags reach no document while no finder is set.
    void SetDocumentFinder(DocumentFinder finder);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* pEvent) override;
    void commitData(QWidget* pEditor) override;
    void closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint hint) override;

    bool viewportEvent(QEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    CListActions* GetDocument() const;
    QTreeWidgetItem* GetSelectedItem() const;
    QIcon GetTargetIcon(const std::string& strName) const;
    QTreeWidgetItem* NewPieceItem(const std::string& strPath) const;
    void ShowContextMenu(const QPoint& ptViewport);
    bool AcceptFileDrag(QDropEvent* pEvent) const;

    // The item under a point of the viewport; none outside it.
    QTreeWidgetItem* HitTest(const QPoint& ptViewport) const;

    CFileTreeDelegate m_delegate;
    CPieceDrag m_drag;
    QIcon m_iconDefault;
    QString m_strModuleName;
    PopupMenuHandler m_fnPopupMenu;
    DocumentFinder m_fnFindDocument;
    // The target whose name is being edited; invalid when no edit is open.
    QPersistentModelIndex m_editIndex;

    QPoint m_ptPress;
};
