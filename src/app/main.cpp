// Program entry: one instance only, the title, the main window, the event
// loop.  No command-line arguments are read; the exit status is 0.
#include "app/SingleInstance.h"
#include "app/StartCodePage.h"
#include "platform/CodePage.h"
#include "platform/ui/ApplicationTitle.h"
#include "platform/ui/Fonts.h"
#include "search/Tfrm_QUARVEL.h"
#include "workfiles/ProgramState.h"

#include <QApplication>

#include <optional>
#include <string>

namespace {

// The executable's path as program bytes.  A path without a form in the code
// page keeps "?" for what cannot be written: no settings file is found
// under that name, and every setting takes its default.
std::string programExecutablePath(const std::string& hostPath)
{
    if (std::optional<std::string> bytes = merivand::fromHostName(hostPath))
        return *bytes;
    return merivand::fromDisplayUtf8(hostPath);
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace merivand;

    // 1. Another instance runs: end at once, before anything is shown or read.
    const std::string hostExecutable = canonicalExecutablePath();
    SingleInstance instance(SingleInstance::lockPathFor(hostExecutable));
    if (!instance.isFirst())
        return 0;

    // The code page comes before every conversion of a text.
    setActiveCodePage(readStartCodePage(hostExecutable));

    // No argument reaches Qt either: the program reads none.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    installFontSubstitutions();

    // 2. The title.
    setApplicationTitle("Merivand");

    // 3, 4. The main window; its creation sequence runs as it is made.
    ProgramState state;
    Tfrm_QUARVEL frm_QUARVEL(state, programExecutablePath(hostExecutable));

    // 5, 6. Show it, run the event loop until the window closes, end with 0.
    frm_QUARVEL.show();
    application.exec();
    return 0;
}
