#include "platform/ui/FormWindow.h"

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
