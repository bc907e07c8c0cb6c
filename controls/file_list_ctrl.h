#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <functional>
#include <list>
#include <string>

#include "document/file_list_port.h"
#include "res/command_id.h"

// The Cut page's list of files to cut: one row per file with its path, its size in bytes and
// its file type's icon, in the order the document added them. The document keeps the rows in
// step with its cut list through its port; the control never adds a row of its own.
class CFileListCtrl : public QTreeWidget, public CFileListPort {
    Q_OBJECT

public:
    // Shows context menu nMenuId at ptScreen; the chosen command is the owner's to route.
    using PopupMenuHandler = std::function<void(unsigned nMenuId, const QPoint& ptScreen)>;
    // Receives each dropped path, one at a time (the document's AddCutFile).
    using DropHandler = std::function<void(const std::string& strPath)>;

    explicit CFileListCtrl(QWidget* pParent = nullptr);
    // Stores the column widths, as the window goes.
    ~CFileListCtrl() override;

    // Once, when the page is set up: columns with their stored widths, the default icon, drops.
    void Initialize();
    // False when the file cannot be opened for reading or is no regular file (a folder, a
    // named pipe); no row then. Never waits on the file.
    bool AddFile(const std::string& strPath) override;
    // Deletes the first row whose text is exactly strPath; false when no row has it.
    bool RemoveFile(const std::string& strPath) override;
    // The texts of the selected rows, rebuilt at each call and valid until the next one.
    std::list<std::string>* GetSelectedFiles() override;

    // An empty handler restores the plain menu built from the resource table, whose choice is
    // reported by CommandChosen.
    void SetPopupMenuHandler(PopupMenuHandler handler);
    // Drops are refused while no handler is set.
    void SetDropHandler(DropHandler handler);

signals:
    void CommandChosen(res::CommandId nID);

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    QIcon GetFileIcon(const std::string& strPath) const;
    void ShowContextMenu();
    void TrackPlainPopupMenu(unsigned nMenuId, const QPoint& ptScreen);
    bool AcceptFileDrag(QDropEvent* pEvent) const;

    bool m_bInitialized = false;
    QIcon m_iconDefault;
    std::string m_strModuleName;
    std::list<std::string> m_SelectedFiles;
    PopupMenuHandler m_fnPopupMenu;
    DropHandler m_fnDrop;
};
