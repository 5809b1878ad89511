#include "platform/ui/FormWindow.h"

#include "platform/ui/FocusedButton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace merivand {

FormWindow::FormWindow(QWidget* parent) : QDialog(parent, Qt::Window) {}

void FormWindow::placeAsDesigned(const QRect& outer)
{
    designed_ = outer;
    resize(outer.size());
    move(outer.topLeft());
}

void FormWindow::showEvent(QShowEvent* event)
{
    if (!placed_ && designed_.isValid()) {
        placed_ = true;
        const QSize frame = frameGeometry().size() - size();
        resize(designed_.size() - frame);
        move(designed_.topLeft());
    }
    QDialog::showEvent(event);
}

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
