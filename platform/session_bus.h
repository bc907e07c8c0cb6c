#pragma once

// The desktop's session bus, used only when one is there: libdbus, asked for a session bus
// that has no address, starts a dbus-daemon of its own (X11 autolaunch) that outlives us.
namespace platform {

// An address in DBUS_SESSION_BUS_ADDRESS (other than the one ChooseSessionBus sets for none),
// or the user's bus socket at $XDG_RUNTIME_DIR/bus.
bool SessionBusThere();

// Sets DBUS_SESSION_BUS_ADDRESS for whatever asks for the session bus (Qt's accessibility,
// its desktop services, ours): left as given; else the user's bus socket, which libdbus
// would not look for; else an address that no bus can have, so that asking fails at once
// instead of starting a daemon. Before any thread is started.
void ChooseSessionBus();

}  // namespace platform
