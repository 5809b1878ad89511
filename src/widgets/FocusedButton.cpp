/*
 * Recognises a plain Enter key press and clicks the push button that has the focus.
 */
#include "widgets/FocusedButton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace merivand {

bool isPlainEnter(const QKeyEvent& event)
{
    // Enter on the keypad carries KeypadModifier, so that bit is masked out; Shift+Enter still
    // gives false.
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        && !(event.modifiers() & ~Qt::KeypadModifier);
}

bool clickFocusedButton(QWidget& window)
{
    auto* button = qobject_cast<QPushButton*>(window.focusWidget());
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

} // namespace merivand
