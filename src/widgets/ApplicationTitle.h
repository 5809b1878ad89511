#pragma once

#include <string>

namespace merivand {

// The application title: the name the desktop shows for the running program
// and the caption of the error message box.  Program code-page bytes.
void setApplicationTitle(const std::string& title);
const std::string& applicationTitle();

} // namespace merivand
