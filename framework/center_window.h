#pragma once

class QWidget;

namespace framework {

// Moves a top-level window that is about to be shown to the middle of its owner's window, as
// the system's dialogs open, kept inside the owner's screen. Without an owner that is shown,
// the middle of the screen.
void CenterWindow(QWidget* pWindow, const QWidget* pOwner);
// The same, but just below the owner's window, centred across it, kept inside the screen;
// where the screen has no room below, above it or beside it, so as not to cover it.
void PlaceBelowWindow(QWidget* pWindow, const QWidget* pOwner);

}  // namespace framework
