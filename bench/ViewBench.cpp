// view-bench [--as-limit BYTES] [--linux] [--grab NAME] FILE LINE
// view-bench [--as-limit BYTES] --list DATAFILE
// view-bench [--linux] --lines-only FILE LINE
//
// Opens the viewer on line LINE of FILE (with --linux, read by the rules
// for Linux text: any line end, whole lines), or the result list over
// DATAFILE, as the program opens them, on the platform Qt is given
// (offscreen unless QT_QPA_PLATFORM says otherwise), with the address space
// limited to BYTES if asked.  Prints the time from the open to the first
// painted view (the viewer's after its run at activation) and, for the
// viewer, until every line has been found; the error boxes that came up;
// and the peak resident memory of the process.  --lines-only finds the
// lines of FILE without a window, and prints how long that took.  --grab
// saves the viewer as it shows the file, then scrolled to the rows' right
// end, in NAME-start.png and NAME-end.png.
#include "app/ProgramState.h"
#include "app/WindowReferences.h"
#include "results/Tfrm_STREDIT.h"
#include "viewer/FileLines.h"
#include "viewer/Tfrm_View.h"
#include "widgets/LineList.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Error boxes are counted and printed, not shown.
class PrintedBoxes : public merivand::MessageBoxes {
public:
    void showError(const std::string& message) override { print("error", message); }
    void showUtf8Error(const std::string& message) override { print("error", message); }
    void showWarning(const std::string& text) override { print("warning", text); }
    void showNote(const std::string& text) override { print("note", text); }
    int shown = 0;

private:
    void print(const char* kind, const std::string& text)
    {
        ++shown;
        std::printf("%s box: %s\n", kind, text.c_str());
    }
};

// Notes when a widget is first painted once `armed` is set.
class FirstPaint : public QObject {
public:
    bool armed = false;
    double seconds = -1;
    Clock::time_point start;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (armed && seconds < 0 && event->type() == QEvent::Paint)
            seconds = secondsSince(start);
        return false;
    }
};

merivand::LineList* viewList(merivand::Tfrm_View& view)
{
    return view.findChild<merivand::LineList*>("LstBox_ViewFile");
}

merivand::LineList* resultList(merivand::Tfrm_STREDIT& list)
{
    return list.findChild<merivand::LineList*>("LstBox_FindStr");
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void waitFor(const std::function<bool()>& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

int viewFile(merivand::ProgramState& state, const std::string& file, const std::string& line, const std::string& grab)
{
    std::ofstream(state.paths.pointerFile.bytes(), std::ios::binary) << file << "," << line << "\r\n";
    FirstPaint paint;
    paint.start = Clock::now();
    merivand::Tfrm_View view(state);
    viewList(view)->viewport()->installEventFilter(&paint);
    bool loaded = false;
    QObject::connect(&view, &merivand::Tfrm_View::activationLoadDone, [&] {
        loaded = true;
        paint.armed = true;
        viewList(view)->viewport()->update();
    });
    view.show();
    waitFor([&] { return paint.seconds >= 0; });
    merivand::LineList& list = *viewList(view);
    std::printf("first painted view  %8.3f s   (%d lines found, entry %d selected)\n", paint.seconds, list.count(),
                list.selectedIndex());
    waitFor([&] { return !list.linesComing(); });
    std::printf("every line found    %8.3f s   (%d lines, entry %d selected)\n", secondsSince(paint.start),
                list.count(), list.selectedIndex());
    if (!grab.empty()) {
        view.grab().save(QString::fromStdString(grab + "-start.png"));
        list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
        view.grab().save(QString::fromStdString(grab + "-end.png"));
    }
    return 0;
}

// The lines found alone, without a window.
int findLines(const merivand::SearchRules& rules, const std::string& file)
{
    const auto start = Clock::now();
    merivand::FileLines lines(merivand::HostFile::openForReading(file), rules);
    lines.start();
    lines.waitUntil([](std::int64_t, std::uint64_t) { return false; });
    std::printf("every line found    %8.3f s   (%lld lines)\n", secondsSince(start),
                static_cast<long long>(lines.lineCount()));
    return 0;
}

int openResultList(merivand::ProgramState& state, const std::string& dataFile)
{
    state.paths.dataFile = dataFile;
    state.dataFile.bind(state.paths.dataFile.view());
    FirstPaint paint;
    paint.start = Clock::now();
    merivand::WindowReferences windows;
    merivand::Tfrm_STREDIT list(state, windows);
    resultList(list)->viewport()->installEventFilter(&paint);
    paint.armed = true;
    list.show();
    waitFor([&] { return paint.seconds >= 0; });
    std::printf("first painted list  %8.3f s   (%d entries)\n", paint.seconds, resultList(list)->count());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool linux = false;
    bool resultList = false;
    bool linesOnly = false;
    std::string grab;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--as-limit" && i + 1 < args.size()) {
            const rlim_t limit = std::stoull(args[++i]);
            const rlimit as{limit, limit};
            setrlimit(RLIMIT_AS, &as);
        } else if (args[i] == "--linux") {
            linux = true;
        } else if (args[i] == "--grab" && i + 1 < args.size()) {
            grab = args[++i];
        } else if (args[i] == "--lines-only") {
            linesOnly = true;
        } else if (args[i] == "--list") {
            resultList = true;
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != (resultList ? 1u : 2u)) {
        std::fprintf(stderr, "usage: view-bench [--as-limit BYTES] [--linux] FILE LINE | --list DATAFILE\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    PrintedBoxes boxes;
    const merivand::ScopedMessageBoxes printed(boxes);

    std::string dir = (std::filesystem::temp_directory_path() / "view-bench-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        return 1;
    merivand::ProgramState state;
    state.paths.pointerFile = dir + "/POINTER.TXT";
    if (linux)
        state.listRules = {true, true, true, true};
    const int status = resultList ? openResultList(state, rest[0])
        : linesOnly              ? findLines(state.listRules, rest[0])
                                 : viewFile(state, rest[0], rest[1], grab);
    std::printf("error boxes         %d\npeak resident       %8.1f MiB\n", boxes.shown, peakResidentKiB() / 1024.0);
    std::filesystem::remove_all(dir);
    return status;
}
