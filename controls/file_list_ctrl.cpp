#include "controls/file_list_ctrl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <cstdint>

#include "controls/file_drop.h"
#include "controls/file_name_first_delegate.h"
#include "controls/file_type_icon.h"
#include "engine/archive/path_rules.h"
#include "framework/qt_text.h"
#include "res/icon_table.h"
#include "res/icons/icon_resources.h"
#include "res/menu_table.h"
#include "res/resource.h"
#include "res/string_table.h"
#include "settings/stored_values.h"

namespace {

constexpr int kColumnName = 0;
constexpr int kColumnSize = 1;

}  // namespace

CFileListCtrl::CFileListCtrl(QWidget* pParent)
    : QTreeWidget(pParent), m_strModuleName(QCoreApplication::applicationFilePath().toStdString()) {
    // A report list: several rows selectable, never sorted, no tree decoration, and header
    // dividers the user drags without the columns stretching or moving.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAccessibleName(framework::LoadText(IDS_ACC_FILELIST));
    setSortingEnabled(false);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    // A long path keeps its file name in sight; the whole path is the row's tool tip.
    setItemDelegateForColumn(kColumnName, new CFileNameFirstDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

CFileListCtrl::~CFileListCtrl() {
    if (!m_bInitialized) return;
    settings::kFileNameWidth.Set(header()->sectionSize(kColumnName));
    settings::kSizeWidth.Set(header()->sectionSize(kColumnSize));
}

void CFileListCtrl::Initialize() {
    res::InitIcons();
    m_iconDefault = QIcon(framework::Utf8(res::IconImage(IDI_FILE)));

    setColumnCount(2);
    QTreeWidgetItem* pHeader = headerItem();
    pHeader->setText(kColumnName, framework::LoadText(IDS_COLUMN_FILENAME));
    pHeader->setTextAlignment(kColumnName, Qt::AlignLeft | Qt::AlignVCenter);
    pHeader->setText(kColumnSize, framework::LoadText(IDS_COLUMN_SIZE));
    pHeader->setTextAlignment(kColumnSize, Qt::AlignRight | Qt::AlignVCenter);
    header()->resizeSection(kColumnName, settings::kFileNameWidth.Get());
    header()->resizeSection(kColumnSize, settings::kSizeWidth.Get());

    setAcceptDrops(true);
    m_bInitialized = true;
}

bool CFileListCtrl::AddFile(const std::string& strPath) {
    // Opened without blocking: a named pipe would hold the window until a writer came. Only
    // a regular file has a size to show and bytes to cut.
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool bRegular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!bRegular) return false;
    const auto nSize = static_cast<std::uint64_t>(st.st_size);

    auto* pItem = new QTreeWidgetItem;
    pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    pItem->setText(kColumnName, framework::Utf8(strPath));
    pItem->setToolTip(kColumnName, pItem->text(kColumnName));
    pItem->setIcon(kColumnName, GetFileIcon(strPath));
    pItem->setText(kColumnSize, QString::number(nSize));
    pItem->setTextAlignment(kColumnSize, Qt::AlignRight | Qt::AlignVCenter);
    addTopLevelItem(pItem);
    return true;
}

bool CFileListCtrl::RemoveFile(const std::string& strPath) {
    // Exact, case included: two paths differing only in case are two files here.
    const QString strText = framework::Utf8(strPath);
    for (int nRow = 0; nRow < topLevelItemCount(); ++nRow) {
        if (topLevelItem(nRow)->text(kColumnName) == strText) {
            delete takeTopLevelItem(nRow);
            return true;
        }
    }
    return false;
}

std::list<std::string>* CFileListCtrl::GetSelectedFiles() {
    m_SelectedFiles.clear();
    for (int nRow = 0; nRow < topLevelItemCount(); ++nRow) {
        const QTreeWidgetItem* pItem = topLevelItem(nRow);
        if (pItem->isSelected()) m_SelectedFiles.push_back(pItem->text(kColumnName).toStdString());
    }
    return &m_SelectedFiles;
}

void CFileListCtrl::SetPopupMenuHandler(PopupMenuHandler handler) {
    m_fnPopupMenu = std::move(handler);
}

void CFileListCtrl::SetDropHandler(DropHandler handler) {
    m_fnDrop = std::move(handler);
}

void CFileListCtrl::contextMenuEvent(QContextMenuEvent* pEvent) {
    ShowContextMenu();
    pEvent->accept();
}

void CFileListCtrl::dragEnterEvent(QDragEnterEvent* pEvent) {
    pEvent->setAccepted(AcceptFileDrag(pEvent));
}

void CFileListCtrl::dragMoveEvent(QDragMoveEvent* pEvent) {
    pEvent->setAccepted(AcceptFileDrag(pEvent));
}

void CFileListCtrl::dropEvent(QDropEvent* pEvent) {
    if (!AcceptFileDrag(pEvent)) {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    // Every path goes to the document, folders included: it reports what it cannot take.
    for (const std::string& strPath : controls::DroppedPaths(*pEvent->mimeData())) {
        m_fnDrop(strPath);
    }
}

void CFileListCtrl::keyPressEvent(QKeyEvent* pEvent) {
    // The menu key opens the same menu a right click does.
    if (pEvent->key() == Qt::Key_Menu) {
        ShowContextMenu();
        pEvent->accept();
    } else {
        QTreeWidget::keyPressEvent(pEvent);
    }
}

void CFileListCtrl::mousePressEvent(QMouseEvent* pEvent) {
    // A plain right-click below the rows selects nothing, as in a report list view, so the
    // menu for no selection follows; the item view alone would keep the selection.
    if (pEvent->button() == Qt::RightButton && pEvent->modifiers() == Qt::NoModifier &&
        itemAt(pEvent->position().toPoint()) == nullptr) {
        clearSelection();
    }
    QTreeWidget::mousePressEvent(pEvent);
}

QIcon CFileListCtrl::GetFileIcon(const std::string& strPath) const {
    // A log file's type belongs to this program, and so does its executable: neither has an
    // icon of its own.
    if (engine::HasLogExtension(strPath) || strPath == m_strModuleName) return m_iconDefault;
    return controls::FileTypeIcon(QMimeDatabase().mimeTypeForFile(framework::Utf8(strPath)),
                                  m_iconDefault);
}

void CFileListCtrl::ShowContextMenu() {
    // The list has already updated its selection for the click that led here.
    const unsigned nMenuId = GetSelectedFiles()->empty() ? IDR_POPUP_CUTNOSEL : IDR_POPUP_CUTSEL;
    const QPoint ptScreen = QCursor::pos();
    if (m_fnPopupMenu)
        m_fnPopupMenu(nMenuId, ptScreen);
    else
        TrackPlainPopupMenu(nMenuId, ptScreen);
}

void CFileListCtrl::TrackPlainPopupMenu(unsigned nMenuId, const QPoint& ptScreen) {
    const res::Menu* pMenu = res::FindMenu(nMenuId);
    if (pMenu == nullptr || pMenu->items.empty()) return;
    QMenu menu(window());
    for (const res::MenuItem& item : pMenu->items.front().items) {
        if (item.id == ID_SEPARATOR) {
            menu.addSeparator();
        } else {
            menu.addAction(framework::Utf8(item.label))->setData(static_cast<unsigned>(item.id));
        }
    }
    if (const QAction* pChosen = menu.exec(ptScreen))
        emit CommandChosen(res::CommandId{pChosen->data().toUInt()});
}

bool CFileListCtrl::AcceptFileDrag(QDropEvent* pEvent) const {
    return m_fnDrop && controls::TakeFileDrop(pEvent);
}
