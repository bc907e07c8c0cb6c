#pragma once

#include <QStatusBar>
#include <functional>
#include <optional>
#include <vector>

#include "framework/keyboard_locks.h"
#include "res/command_id.h"

class QLabel;

// A status bar of panes named by ids: ID_SEPARATOR is the message pane, which takes the room
// the other panes leave and gives way to a command's prompt while one is shown; the
// indicators ID_INDICATOR_KANA, _CAPS, _NUM and _SCRL show their string while that lock is on.
class CStatusBar : public QStatusBar {
public:
    explicit CStatusBar(QWidget* parent = nullptr);

    bool SetIndicators(const res::CommandId* lpIDArray, int nIDCount);
    // -1 when no pane has id.
    int CommandToIndex(res::CommandId id) const;
    // The message pane reads as the prompt while one is shown.
    QString GetPaneText(int nIndex) const;
    void SetPaneText(int nIndex, const QString& text);

    // Reads the locks and shows or clears each indicator.
    void UpdateIndicators();

    // Where the lock states come from; tests put their own here.
    std::function<std::optional<framework::KeyboardLocks>()> m_readLocks =
        framework::ReadKeyboardLocks;

private:
    std::vector<res::CommandId> m_ids;
    std::vector<QLabel*> m_panes;
};
