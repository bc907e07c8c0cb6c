#pragma once

#include "platform/prompt.h"

class QLineEdit;

namespace framework {

// Whether the system has the folder chooser: from its major version 4 on.
bool CanBrowseForFolder();

// The system's folder chooser (folders only), titled by string nIDTitle and owned by the main
// window, opened at the folder pEdit names when that folder exists. A confirmed folder
// replaces pEdit's text, without a trailing separator; Cancel leaves it.
void BrowseForFolder(QLineEdit* pEdit, platform::StringId nIDTitle);

}  // namespace framework
