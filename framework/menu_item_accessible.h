#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

class QAction;
class QMenu;

// A menu item as a screen reader reads it: named by its label without the accelerator label
// that follows a tab ("ﾌｧｲﾙの追加(A)", not "ﾌｧｲﾙの追加(A)\tCTRL+A"), the shortcut in its own
// accelerator property. Qt's own item names it by the whole text. One interface an action;
// an action shared by several menus belongs to the one shown.
class CMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit CMenuItemAccessible(QAction* pAction);

    // For QAccessible::installFactory: an item of a drop-down or context menu; nullptr for any
    // other object, which Qt's own interfaces serve.
    static QAccessibleInterface* Create(const QString& strKey, QObject* pObject);
    // A label without its accelerator label and its mnemonic mark.
    static QString Name(const QString& strLabel);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* pChild) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& strAction) override;
    QStringList keyBindingsForAction(const QString& strAction) const override;

private:
    QMenu* Menu() const;

    QPointer<QAction> m_pAction;
};
