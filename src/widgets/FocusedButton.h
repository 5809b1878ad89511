#pragma once

class QKeyEvent;
class QWidget;

namespace merivand {

// Enter on a focused push button presses it in every window of the
// program, as the platform's buttons do; Qt's own buttons only take Space
// outside a dialog.

// Return, or Enter on the keypad, with no other modifier.
bool isPlainEnter(const QKeyEvent& event);

// Clicks the window's focused control when it is an enabled push button;
// returns whether it did.
bool clickFocusedButton(QWidget& window);

} // namespace merivand
