#pragma once

class QWidget;

namespace merivand {

// For a window that has no minimise box (a small modal box, a message
// box): when it is minimised all the same (a window
// manager may offer it whatever the window asks for), it comes back at once,
// shown normally and active.  Such windows are modal: minimised, they would
// leave a program whose every window refuses input and none of it in view.
void keepFromBeingMinimised(QWidget& window);

} // namespace merivand
