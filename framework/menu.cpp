#include "framework/menu.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QString>
#include <string_view>

#include "framework/command_actions.h"
#include "framework/qt_text.h"
#include "res/menu_table.h"
#include "res/resource.h"

namespace {

void MirrorState(const QAction* source, QAction* standIn) {
    standIn->setEnabled(source->isEnabled());
    standIn->setCheckable(source->isCheckable());
    standIn->setChecked(source->isChecked());
}

QAction* StandIn(QAction* shared, const QString& label, QMenu* menu) {
    auto* standIn = new QAction(label, menu);
    standIn->setData(shared->data());
    standIn->setStatusTip(shared->statusTip());
    standIn->setWhatsThis(shared->whatsThis());
    MirrorState(shared, standIn);
    // With standIn as context, the connection goes when its menu deletes it. Mirroring emits no
    // triggered, so the two connections do not loop.
    QObject::connect(shared, &QAction::changed, standIn,
                     [shared, standIn] { MirrorState(shared, standIn); });
    QObject::connect(standIn, &QAction::triggered, shared, &QAction::trigger);
    return standIn;
}

void AddItems(QMenu* menu, const std::vector<res::MenuItem>& items, CCommandActions& actions) {
    for (const res::MenuItem& item : items) {
        if (item.id == ID_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QAction* shared = actions.Find(item.id);
        if (!shared) continue;
        const QString label = framework::Utf8(item.label);
        menu->addAction(label == shared->text() ? shared : StandIn(shared, label, menu));
    }
}

}  // namespace

CMenu::~CMenu() {
    // A parent widget may have deleted a drop-down already; its QPointer is then null and the
    // delete does nothing.
    for (const QPointer<QMenu>& dropDown : m_dropDowns) delete dropDown.data();
}

bool CMenu::LoadMenu(unsigned id, CCommandActions& actions, QWidget* parent) {
    const res::Menu* menu = res::FindMenu(id);
    if (!menu) return false;
    for (const res::MenuItem& dropDownItem : menu->items) {
        auto* dropDown = new QMenu(framework::Utf8(dropDownItem.label), parent);
        // A screen reader names the open drop-down by its title, without the mnemonic.
        QString name = dropDown->title();
        // "ﾌｧｲﾙ(&F)" becomes "ﾌｧｲﾙ", and "&File" becomes "File".
        dropDown->setAccessibleName(name.remove(QRegularExpression("\\(&.\\)")).remove('&'));
        AddItems(dropDown, dropDownItem.items, actions);
        // Held by reference: actions must outlive the drop-downs.
        QObject::connect(dropDown, &QMenu::aboutToShow, dropDown, [&actions] { actions.Update(); });
        m_dropDowns.emplace_back(dropDown);
    }
    return true;
}

QMenu* CMenu::GetSubMenu(int nPos) const {
    if (nPos < 0 || nPos >= static_cast<int>(m_dropDowns.size())) return nullptr;
    return m_dropDowns[static_cast<std::size_t>(nPos)];
}

res::CommandId CMenu::TrackPopupMenu(const QPoint& globalPos) const {
    QMenu* popup = GetSubMenu(0);
    if (!popup) return {};
    const QAction* chosen = popup->exec(globalPos);
    return chosen ? res::CommandId{chosen->data().toUInt()} : res::CommandId{};
}
