#pragma once

#include <string>
#include <vector>

class QDropEvent;
class QMimeData;

namespace controls {

// Whether a drag brings files from a file manager, and then takes it as a copy: accepting a
// proposed move would let the file manager delete the sources.
bool TakeFileDrop(QDropEvent* pEvent);

// The paths of this machine's files among the URIs dropped (text/uri-list: file:///path or
// file://localhost/path, percent-encoded), as the bytes of their names; a URI of another host
// or scheme is left out.
std::vector<std::string> DroppedPaths(const QMimeData& data);

}  // namespace controls
