/*
 * Keeps ids and labels in two parallel vectors, filled once by SetIndicators in the order of the
 * id array. A position in them is what CommandToIndex returns and what the pane text methods take.
 * UpdateIndicators asks m_readLocks for the lock states and fills or blanks each indicator.
 * Nothing here watches the keyboard, so the owner has to call it again after a lock changes.
 */
#include "framework/status_bar.h"

#include <QLabel>
#include <QSizePolicy>
#include <string_view>

#include "framework/qt_text.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

bool LockOn(res::CommandId id, const framework::KeyboardLocks& locks) {
    switch (id) {
        case ID_INDICATOR_KANA:
            return locks.kana;
        case ID_INDICATOR_CAPS:
            return locks.caps;
        case ID_INDICATOR_NUM:
            return locks.num;
        case ID_INDICATOR_SCRL:
            return locks.scroll;
        default:
            return false;
    }
}

}  // namespace

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent) {
    // The frame has a fixed size: nothing to grip.
    setSizeGripEnabled(false);
}

bool CStatusBar::SetIndicators(const res::CommandId* lpIDArray, int nIDCount) {
    // A second call is refused once panes exist, as it would append to both vectors.
    if (!lpIDArray || nIDCount <= 0 || !m_panes.empty()) return false;
    for (int i = 0; i < nIDCount; ++i) {
        const res::CommandId id = lpIDArray[i];
        auto* pane = new QLabel(this);
        if (id == ID_SEPARATOR) {
            // No minimum width: the message pane only takes what the indicators leave.
            pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            pane->setMinimumWidth(0);
            addWidget(pane, 1);
        } else {
            // Sized for its text once, so that switching a lock does not move the others.
            pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            pane->setAlignment(Qt::AlignCenter);
            pane->setText(framework::LoadText(id));
            pane->setFixedWidth(pane->sizeHint().width());
            pane->clear();
            // Permanent widgets stay visible during a temporary message, which hides those added
            // with addWidget.
            addPermanentWidget(pane);
        }
        m_ids.push_back(id);
        m_panes.push_back(pane);
    }
    UpdateIndicators();
    return true;
}

int CStatusBar::CommandToIndex(res::CommandId id) const {
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        if (m_ids[i] == id) return static_cast<int>(i);
    }
    return -1;
}

QString CStatusBar::GetPaneText(int nIndex) const {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size())) return {};
    const auto index = static_cast<std::size_t>(nIndex);
    // QStatusBar shows a prompt without touching the label's text, so the prompt has to be read
    // from currentMessage.
    if (m_ids[index] == ID_SEPARATOR && !currentMessage().isEmpty()) return currentMessage();
    return m_panes[index]->text();
}

void CStatusBar::SetPaneText(int nIndex, const QString& text) {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_panes.size())) return;
    // On an indicator this text lasts only until the next UpdateIndicators.
    m_panes[static_cast<std::size_t>(nIndex)]->setText(text);
}

void CStatusBar::UpdateIndicators() {
    // With no reader set, or no states from it, every indicator is blanked.
    const std::optional<framework::KeyboardLocks> locks =
        m_readLocks ? m_readLocks() : std::nullopt;
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        if (m_ids[i] == ID_SEPARATOR) continue;
        const bool on = locks && LockOn(m_ids[i], *locks);
        m_panes[i]->setText(on ? framework::LoadText(m_ids[i]) : QString());
    }
}
