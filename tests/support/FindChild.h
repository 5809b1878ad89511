#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace merivand::test {

// The widget of `window` with the object name `name` (its name in the
// window's .ui file), as the program's own code finds it.  A test that asks
// for a widget the window does not have fails there.
template <class Widget>
Widget* child(const QObject& window, const char* name)
{
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    if (!widget)
        throw std::logic_error(std::string("no widget named ") + name);
    return widget;
}

} // namespace merivand::test
