#include "framework/center_window.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

enum class Place { kMiddle, kBelow };

void PlaceOnOwner(QWidget* pWindow, const QWidget* pOwner, Place place) {
    const QWidget* pOwnerWindow = pOwner ? pOwner->window() : nullptr;
    if (pOwnerWindow && !pOwnerWindow->isVisible()) pOwnerWindow = nullptr;
    const QScreen* pScreen = pOwnerWindow ? pOwnerWindow->screen() : pWindow->screen();
    if (!pScreen) pScreen = QGuiApplication::primaryScreen();
    if (!pScreen) return;
    const QRect area = pScreen->availableGeometry();
    const QRect around = pOwnerWindow ? pOwnerWindow->frameGeometry() : area;
    // A window not yet shown has no frame, and is placed by its client area; the frame the
    // window manager gives it is taken to be its owner's, the title bar included, so that the
    // whole window comes in the middle (it came half a title bar too high).
    QMargins frame;
    if (pOwnerWindow && pWindow->frameGeometry() == pWindow->geometry()) {
        const QRect ownerFrame = pOwnerWindow->frameGeometry();
        const QRect ownerClient = pOwnerWindow->geometry();
        frame = QMargins(
            ownerClient.left() - ownerFrame.left(), ownerClient.top() - ownerFrame.top(),
            ownerFrame.right() - ownerClient.right(), ownerFrame.bottom() - ownerClient.bottom());
    }
    const QSize size = pWindow->frameGeometry().size().grownBy(frame);
    const auto inside = [&area, &size](QPoint topLeft) {
        topLeft.setX(std::clamp(topLeft.x(), area.left(),
                                std::max(area.left(), area.right() + 1 - size.width())));
        topLeft.setY(std::clamp(topLeft.y(), area.top(),
                                std::max(area.top(), area.bottom() + 1 - size.height())));
        return topLeft;
    };
    const QPoint middle = around.center() - QPoint(size.width() / 2, size.height() / 2);
    QPoint topLeft = inside(middle);
    if (place == Place::kBelow && pOwnerWindow) {
        // Below the owner, else above it, else beside it: kept inside the screen, a question
        // must not hide the owner (a progress dialog's Cancel stays in sight and reach).
        const QPoint sides[] = {{middle.x(), around.bottom() + 1},
                                {middle.x(), around.top() - size.height()},
                                {around.right() + 1, middle.y()},
                                {around.left() - size.width(), middle.y()}};
        topLeft = inside(sides[0]);
        for (const QPoint side : sides) {
            if (!QRect(inside(side), size).intersects(around)) {
                topLeft = inside(side);
                break;
            }
        }
    }
    pWindow->move(topLeft + QPoint(frame.left(), frame.top()));
}

}  // namespace

namespace framework {

void CenterWindow(QWidget* pWindow, const QWidget* pOwner) {
    PlaceOnOwner(pWindow, pOwner, Place::kMiddle);
}

void PlaceBelowWindow(QWidget* pWindow, const QWidget* pOwner) {
    PlaceOnOwner(pWindow, pOwner, Place::kBelow);
}

}  // namespace framework
