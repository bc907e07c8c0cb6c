/*
 * Describes a menu's action to assistive technology and lets it press the item. Create is the
 * factory that decides which actions are served here; after that, queries read the live action and
 * the menu that Menu() finds for it, so nothing is cached. The action is held by a QPointer, and
 * an interface that outlives it reports itself invalid. An item is a leaf: it has a parent, the
 * menu, but no children.
 */
#include "framework/menu_item_accessible.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpression>

CMenuItemAccessible::CMenuItemAccessible(QAction* pAction) : m_pAction(pAction) {}

QAccessibleInterface* CMenuItemAccessible::Create(const QString& strKey, QObject* pObject) {
    auto* pAction = qobject_cast<QAction*>(pObject);
    // An action that opens a submenu is left to Qt, since this interface reports no children.
    if (strKey != QLatin1String("QAction") || !pAction || pAction->menu()) return nullptr;
    for (QObject* pOwner : pAction->associatedObjects()) {
        if (qobject_cast<QMenu*>(pOwner)) return new CMenuItemAccessible(pAction);
    }
    return nullptr;
}

QString CMenuItemAccessible::Name(const QString& strLabel) {
    // Without a tab, indexOf gives -1 and left(-1) keeps the whole label. "ﾌｧｲﾙの追加(&A)\tCTRL+A"
    // ends as "ﾌｧｲﾙの追加(A)".
    QString name = strLabel.left(strLabel.indexOf('\t'));
    // "&&" is an ampersand; any other '&' marks the mnemonic.
    return name.replace(QRegularExpression("&(.)"), "\\1");
}

// Prefers the menu on screen, because position, parent and state depend on which of the sharing
// menus is open. With none open it falls back to the first; null when the action is gone or in no
// menu.
QMenu* CMenuItemAccessible::Menu() const {
    if (!m_pAction) return nullptr;
    QMenu* pFirst = nullptr;
    for (QObject* pOwner : m_pAction->associatedObjects()) {
        auto* pMenu = qobject_cast<QMenu*>(pOwner);
        if (!pMenu) continue;
        if (pMenu->isVisible()) return pMenu;
        if (!pFirst) pFirst = pMenu;
    }
    return pFirst;
}

bool CMenuItemAccessible::isValid() const {
    return Menu() != nullptr;
}

QObject* CMenuItemAccessible::object() const {
    return m_pAction;
}

QWindow* CMenuItemAccessible::window() const {
    QMenu* pMenu = Menu();
    return pMenu ? pMenu->windowHandle() : nullptr;
}

QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> CMenuItemAccessible::relations(
    QAccessible::Relation) const {
    return {};
}

QAccessibleInterface* CMenuItemAccessible::focusChild() const {
    return nullptr;
}

QAccessibleInterface* CMenuItemAccessible::childAt(int, int) const {
    return nullptr;
}

QAccessibleInterface* CMenuItemAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(Menu());
}

QAccessibleInterface* CMenuItemAccessible::child(int) const {
    return nullptr;
}

int CMenuItemAccessible::childCount() const {
    return 0;
}

int CMenuItemAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QString CMenuItemAccessible::text(QAccessible::Text t) const {
    if (!m_pAction) return {};
    switch (t) {
        case QAccessible::Name:
            return Name(m_pAction->text());
        case QAccessible::Accelerator: {
            // The shortcut wins; without one the mnemonic stands in, so "&Open" reads as Alt+O.
            const QKeySequence key = m_pAction->shortcut();
            if (!key.isEmpty()) return key.toString(QKeySequence::NativeText);
            const QKeySequence mnemonic = QKeySequence::mnemonic(m_pAction->text());
            return mnemonic.isEmpty() ? QString() : mnemonic.toString(QKeySequence::NativeText);
        }
        case QAccessible::Description:
            return m_pAction->statusTip();
        case QAccessible::Help:
            return m_pAction->whatsThis();
        default:
            return {};
    }
}

void CMenuItemAccessible::setText(QAccessible::Text, const QString&) {}

QRect CMenuItemAccessible::rect() const {
    QMenu* pMenu = Menu();
    if (!pMenu) return {};
    const QRect item = pMenu->actionGeometry(m_pAction);
    // actionGeometry is relative to the menu, while accessibility wants screen coordinates; only
    // the corner needs mapping.
    return QRect(pMenu->mapToGlobal(item.topLeft()), item.size());
}

QAccessible::Role CMenuItemAccessible::role() const {
    return m_pAction && m_pAction->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State CMenuItemAccessible::state() const {
    QAccessible::State state;
    QMenu* pMenu = Menu();
    // Must come first: the lines below use both pointers.
    if (!m_pAction || !pMenu) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.disabled = !m_pAction->isEnabled();
    // A visible action in a closed menu is still not on screen.
    state.invisible = !m_pAction->isVisible() || !pMenu->isVisible();
    state.focused = pMenu->activeAction() == m_pAction;
    state.selected = state.focused;
    state.checkable = m_pAction->isCheckable();
    state.checked = m_pAction->isChecked();
    return state;
}

void* CMenuItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The action interface is the second base class, at another address than the first. The cast
    // adjusts the pointer before it turns into void*, from which the caller casts back.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList CMenuItemAccessible::actionNames() const {
    if (!m_pAction || !m_pAction->isEnabled() || m_pAction->isSeparator()) return {};
    return {pressAction()};
}

void CMenuItemAccessible::doAction(const QString& strAction) {
    // Checked again here, as the action may have been disabled or deleted since actionNames was
    // read.
    if (strAction != pressAction() || !m_pAction || !m_pAction->isEnabled()) return;
    // As a click on the item: the menu closes, then the command runs.
    if (QMenu* pMenu = Menu(); pMenu && pMenu->isVisible()) {
        pMenu->setActiveAction(m_pAction);
        pMenu->hide();
    }
    m_pAction->trigger();
}

QStringList CMenuItemAccessible::keyBindingsForAction(const QString& strAction) const {
    // Unlike the Accelerator text, this gives no mnemonic when there is no shortcut.
    if (strAction != pressAction() || !m_pAction || m_pAction->shortcut().isEmpty()) return {};
    return {m_pAction->shortcut().toString(QKeySequence::NativeText)};
}
