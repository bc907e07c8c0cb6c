#pragma once

class QDropEvent;

namespace controls {

// Whether a drag brings files from a file manager, and then takes it as a copy: accepting a
// proposed move would let the file manager delete the sources.
bool TakeFileDrop(QDropEvent* pEvent);

}  // namespace controls
