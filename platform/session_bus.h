#pragma once

// The desktop's session bus, used only when one is there: libdbus, asked for a session bus
// that has no address, starts a dbus-daemon of its own (X11 autolaunch) that outlives us.
namespace platform {

// An address in DBUS_SESSION_BUS_ADDRESS (other than the one KeepSessionBusFromStarting
// sets), or the user's bus socket at $XDG_RUNTIME_DIR/bus.
bool SessionBusThere();

// When no session bus is there, gives DBUS_SESSION_BUS_ADDRESS an address that no bus can
// have, so that whatever asks for the session bus (Qt's accessibility, its desktop services,
// ours) fails at once instead of starting one. Before any thread is started.
void KeepSessionBusFromStarting();

}  // namespace platform
