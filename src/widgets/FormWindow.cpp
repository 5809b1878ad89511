#include "widgets/FormWindow.h"

#include "widgets/FocusedButton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace merivand {

FormWindow::FormWindow(QWidget* parent) : QDialog(parent, Qt::Window) {}

void FormWindow::keepButtonsFromBeingDefault()
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void FormWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter goes to the focused button only, never to the dialog's default
    // button, and Esc does nothing.
    if (isPlainEnter(*event)) {
        clickFocusedButton(*this);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace merivand
