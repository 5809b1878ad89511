#include "widgets/ApplicationTitle.h"
#include "widgets/DisplayText.h"


#include <QGuiApplication>
#include <QString>

namespace merivand {

namespace {
std::string& title()
{
    static std::string text;
    return text;
}
} // namespace

void setApplicationTitle(const std::string& text)
{
    title() = text;
    // The desktop names the running program by the application name (the
    // window class of its windows: task list, icon).  Not the display name,
    // which Qt would append to every window caption.
    if (QGuiApplication::instance())
        QGuiApplication::setApplicationName(displayText(text));
}

const std::string& applicationTitle()
{
    return title();
}

} // namespace merivand
