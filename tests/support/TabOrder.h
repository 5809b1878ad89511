#pragma once

#include <QStringList>
#include <QWidget>

namespace merivand::test {

// The object names of the widgets that Tab visits in `window`, in order,
// starting from the first after the window itself.
inline QStringList tabOrder(QWidget* window)
{
    QStringList names;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->objectName().isEmpty())
            names << w->objectName();
    }
    return names;
}

} // namespace merivand::test
