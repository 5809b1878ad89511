/*
 * A dialog base that a plain Escape does not close and where a plain Enter clicks the focused
 * button.
 */
#include "platform/ui/FormWindow.h"

#include <QKeyEvent>
#include <QPushButton>

namespace merivand {

FormWindow::FormWindow(QWidget* parent) : QDialog(parent, Qt::Window) {}

void FormWindow::keepButtonsFromBeingDefault()
{
    // Finds only the buttons that exist now, so the call belongs after they are created.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void FormWindow::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Enter carries KeypadModifier, so that one must not count here.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
            button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace merivand
