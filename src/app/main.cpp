// Program entry: the command line, one instance only, the title, the main
// window, the event loop.  With no argument the settings file lies beside
// the executable; the exit status of a run is 0.
#include "app/CommandLine.h"
#include "app/ProgramState.h"
#include "app/SingleInstance.h"
#include "app/StartCodePage.h"
#include "app/TextLocale.h"
#include "desktop/DesktopRun.h"
#include "desktop/InstanceChannel.h"
#include "desktop/KeptWindow.h"
#include "desktop/MainWindow.h"
#include "platform/CodePage.h"
#include "platform/ProcessLimits.h"
#include "platform/ProfileFile.h"
#include "search/SearchHistoryFile.h"
#include "search/SearchRun.h"
#include "search/Tfrm_QUARVEL.h"
#include "settings/StartSettings.h"
#include "widgets/ApplicationTitle.h"
#include "widgets/Fonts.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The settings file or directory given on the command line, made absolute:
// the program changes its current directory with every directory it shows,
// and the editor keys are read from the file at every hit opening.
std::string absoluteHostPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// The error box over nothing, with `hostText` (the launcher's words, in the
// host's encoding) as its message; ends with 1.
int showStartError(int argc, char* argv[], const std::string& hostText)
{
    using namespace merivand;
    useUtf8CharacterType();
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    installFontSubstitutions();
    setApplicationTitle("Merivand");
    std::string message = programPathBytes(hostText);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    MessageBoxes::current().showError(message);
    return 1;
}

// Whether the settings that a faulty command line names (or those beside
// the executable) have [View] Desktop on.
bool faultsInABox(int argc, char* argv[])
{
    using namespace merivand;
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const std::optional<std::string> named = namedSettingsFile(arguments);
    const std::string hostSettings = named ? absoluteHostPath(*named) : hostSettingsPath(canonicalExecutablePath());
    return readStartSettings(hostSettings).desktop;
}

// --help, --version, --error and a faulty command line end here, before
// the single-instance lock is taken or anything is shown; the exit status
// they end with, or nothing when the program is to run.
std::optional<int> endWithoutRunning(const merivand::CommandLine& commandLine, int argc, char* argv[])
{
    using namespace merivand;
    const std::string programName = std::filesystem::path(argc > 0 ? argv[0] : "merivand").filename();
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        std::fputs(helpText(programName).c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(versionText().c_str(), stdout);
        return 0;
    case CommandLine::Action::Fault:
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", programName.c_str(), commandLine.fault.c_str(),
                     programName.c_str());
        // A desktop user started from a menu sees no terminal: the box says it too.
        if (faultsInABox(argc, argv))
            showStartError(argc, argv, "引数が正しくありません: " + commandLine.fault);
        return 2;
    case CommandLine::Action::ShowError:
        return showStartError(argc, argv, commandLine.fault);
    case CommandLine::Action::Run:
        break;
    }
    return std::nullopt;
}

// A later start while the program runs: its folder (or nothing, to bring
// the window forward) goes to the running instance, if that one listens.
void handToTheRunningInstance(const std::vector<std::string>& lockPaths, const merivand::CommandLine& commandLine,
                              int argc, char* argv[])
{
    using namespace merivand;
    if (lockPaths.empty())
        return;
    int qtArgc = argc > 0 ? 1 : 0;
    QCoreApplication application(qtArgc, argv);
    InstanceChannel::send(instanceSocketPath(lockPaths.front()),
                          commandLine.directory ? absoluteHostPath(*commandLine.directory) : std::string());
}

// [View] Desktop: the one window that searches, lists and previews, until
// it closes; a later start of the program points it at its folder.
int runDesktopWindow(merivand::ProgramState& state, const std::string& hostSettings,
                     const std::vector<std::string>& lockPaths, QApplication& application)
{
    using namespace merivand;
    MainWindow window(state, hostSettings, desktopRun, keptWindowPath());
    std::optional<InstanceChannel> channel;
    if (!lockPaths.empty())
        channel.emplace(instanceSocketPath(lockPaths.front()), [&window](const std::string& hostDirectory) {
            window.showDirectory(hostDirectory.empty() ? std::string() : programPathBytes(hostDirectory));
        });
    window.show();
    application.exec();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace merivand;

    const CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (const std::optional<int> status = endWithoutRunning(commandLine, argc, argv))
        return *status;

    failWritesPastTheFileSizeLimit();
    raiseOpenFileLimit();
    growDescriptorTable(openFilesOfARun(defaultSearchThreads()));

    // 1. Another instance runs: end at once, before anything is shown or
    // read.  One with the desktop window takes this start's folder first.
    const std::string hostExecutable = canonicalExecutablePath();
    const std::vector<std::string> lockPaths = SingleInstance::lockPathsFor(hostExecutable);
    SingleInstance instance(lockPaths);
    if (!instance.isFirst()) {
        handToTheRunningInstance(lockPaths, commandLine, argc, argv);
        return 0;
    }
    if (!instance.isLocked())
        return showStartError(argc, argv, "同時に一つだけ動かすためのロックを置ける安全な場所がありません。"
            "/run/user/" + std::to_string(::geteuid()) + " かホームの .cache を自分だけが書き込めるようにして下さい");

    // The code page comes before every conversion of a text, and from the
    // same settings file as every other setting.
    const std::string hostSettings = commandLine.settingsFile ? absoluteHostPath(*commandLine.settingsFile)
                                                              : hostSettingsPath(hostExecutable);
    if (isRefusedProfile(hostSettings))
        return showStartError(argc, argv, "設定ファイル " + hostSettings
            + " は他のユーザーのファイルか、他のユーザーが書き込めるファイルです。自分だけが書き込めるようにして下さい");
    setActiveCodePage(readStartCodePage(hostSettings));

    // No argument reaches Qt: the program reads its own.
    useUtf8CharacterType();
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    installFontSubstitutions();

    // 2. The title.
    setApplicationTitle("Merivand");

    // 3, 4. The main window; its creation sequence runs as it is made.
    ProgramState state;
    state.start = readStartSettings(hostSettings);
    if (state.start.desktop)
        state.start.historyFile = searchHistoryPath();
    if (commandLine.directory)
        state.start.directory = absoluteHostPath(*commandLine.directory);
    if (state.start.desktop)
        return runDesktopWindow(state, hostSettings, lockPaths, application);
    Tfrm_QUARVEL frm_QUARVEL(state, hostSettings);

    // 5, 6. Show it, run the event loop until the window closes, end with 0.
    frm_QUARVEL.show();
    application.exec();
    return 0;
}
