#pragma once

#include <QMargins>

#include <optional>

class QWidget;

namespace merivand {

// The frame a window manager will draw around the top-level `window`,
// asked for before the window is mapped (_NET_REQUEST_FRAME_EXTENTS) and
// read from the window's _NET_FRAME_EXTENTS.  Nothing when the program does
// not run on X, no window manager runs, it does not offer the request, or
// it does not answer within a short wait.
std::optional<QMargins> askFrameExtents(QWidget& window);

} // namespace merivand
