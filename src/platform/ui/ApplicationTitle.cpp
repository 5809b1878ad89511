#include "platform/ui/ApplicationTitle.h"

#include "platform/CodePage.h"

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
    // The desktop shows the display name for the program (task list, icon).
    if (QGuiApplication::instance())
        QGuiApplication::setApplicationDisplayName(QString::fromStdString(toDisplayUtf8(text)));
}

const std::string& applicationTitle()
{
    return title();
}

} // namespace merivand
