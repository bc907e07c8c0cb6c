#include "framework/center_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace framework {

void CenterWindow(QWidget* pWindow, const QWidget* pOwner) {
    const QWidget* pOwnerWindow = pOwner ? pOwner->window() : nullptr;
    if (pOwnerWindow && !pOwnerWindow->isVisible()) pOwnerWindow = nullptr;
    const QScreen* pScreen = pOwnerWindow ? pOwnerWindow->screen() : pWindow->screen();
    if (!pScreen) pScreen = QGuiApplication::primaryScreen();
    if (!pScreen) return;
    const QRect area = pScreen->availableGeometry();
    const QRect around = pOwnerWindow ? pOwnerWindow->frameGeometry() : area;
    // A window not yet shown has no frame; its title bar is left out of the middle.
    const QSize size = pWindow->frameGeometry().size();
    QPoint topLeft = around.center() - QPoint(size.width() / 2, size.height() / 2);
    topLeft.setX(std::clamp(topLeft.x(), area.left(),
                            std::max(area.left(), area.right() + 1 - size.width())));
    topLeft.setY(std::clamp(topLeft.y(), area.top(),
                            std::max(area.top(), area.bottom() + 1 - size.height())));
    pWindow->move(topLeft);
}

}  // namespace framework
