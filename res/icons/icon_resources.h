#pragma once

namespace res {

// Registers the ":/res/icons/..." pictures. Call once before the first icon is loaded; further
// calls do nothing.
void InitIcons();

}  // namespace res
