#pragma once

#include "widgets/GrowWithWindow.h"

#include <utility>
#include <vector>

class QWidget;

namespace merivand {

class LineList;

// A result list or viewer window with [View] Desktop on: sizeable and
// maximisable, its list growing with it (`others` follow as they say), the
// list's rows with tab stops in a fixed-width face, so that columns and tab
// stops line up.  Call once the window has its designed geometry.
void showAsDesktopWindow(QWidget& window, LineList& list, const std::vector<std::pair<QWidget*, Follow>>& others);

} // namespace merivand
