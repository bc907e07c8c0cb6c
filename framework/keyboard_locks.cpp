/*
 * Reads four keyboard indicators by name through the X connection that Qt already holds. That
 * connection stays Qt's and is not closed here.
 */
#include "framework/keyboard_locks.h"

#include <QGuiApplication>

// Xlib's macros (KeyPress, None, Bool...) would break Qt's headers: it comes after them.
#include <X11/XKBlib.h>

namespace framework {
namespace {

bool IndicatorOn(Display* display, const char* name) {
    // True asks for an existing atom only: a name the server has never seen gives None, instead of
    // being created, and reads as off.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on != False;
}

}  // namespace

std::optional<KeyboardLocks> ReadKeyboardLocks() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    KeyboardLocks locks;
    locks.kana = IndicatorOn(display, "Kana");
    locks.caps = IndicatorOn(display, "Caps Lock");
    locks.num = IndicatorOn(display, "Num Lock");
    locks.scroll = IndicatorOn(display, "Scroll Lock");
    return locks;
}

}  // namespace framework
