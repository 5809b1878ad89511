// list-bench [LINES]: how long the result list and the viewer take to open
// over LINES lines (default 1,000,000), to show the hit line at the end,
// and to scroll through the list page by page, on the platform Qt is given
// (offscreen unless QT_QPA_PLATFORM says otherwise).  Prints one line per
// step with its time.
#include "app/ProgramState.h"
#include "app/WindowReferences.h"
#include "results/Tfrm_STREDIT.h"
#include "viewer/Tfrm_View.h"
#include "widgets/LineList.h"

#include <QApplication>
#include <QScrollBar>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Read from the steady clock, so a change of the system time during a step cannot distort the
// result.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the step once, on this thread; the time is taken before the line is formatted, so work the
// step leaves queued is not counted.
template <typename Step>
void timed(const char* name, Step&& step)
{
    const auto start = Clock::now();
    step();
    std::printf("%-48s %8.3f s\n", name, secondsSince(start));
}

void scrollThrough(merivand::LineList& list)
{
    QScrollBar* bar = list.verticalScrollBar();
    const int pages = 2000;
    // Rounded down but at least 1, so the loop always advances: a maximum of 999,970 gives steps
    // of 499 and 2004 positions, a maximum of 300 gives 301.
    const int step = std::max(1, bar->maximum() / pages);
    for (int value = 0; value <= bar->maximum(); value += step) {
        bar->setValue(value);
        // repaint() paints at once; update() would let Qt merge the positions into few paints.
        list.viewport()->repaint();
    }
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are handed over before
    // the caller opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char* argv[])
{
    // The 0 keeps a value already set; QApplication reads the variable when constructed, so this
    // comes first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const long lines = argc > 1 ? std::atol(argv[1]) : 1'000'000;

    std::string dir = (std::filesystem::temp_directory_path() / "list-bench-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        return 1;
    merivand::ProgramState state;
    merivand::WindowReferences windows;
    state.paths.dataFile = dir + "/DATA.TXT";
    state.paths.pointerFile = dir + "/POINTER.TXT";
    const std::string viewed = dir + "/VIEWED.TXT";

    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 64);
    for (long i = 1; i <= lines; ++i)
        text += "a hit line of an ordinary length, with its number " + std::to_string(i) + "\r\n";
    writeFile(state.paths.dataFile.bytes(), text);
    writeFile(viewed, text);
    // The path and the number of the last line, counted from 1.
    writeFile(state.paths.pointerFile.bytes(), viewed + "," + std::to_string(lines) + "\r\n");
    state.dataFile.bind(state.paths.dataFile.view());

    std::printf("%ld lines\n", lines);
    {
        merivand::Tfrm_STREDIT* list = nullptr;
        // Allocated inside the step, so that construction is timed alone and the window outlives
        // the lambda.
        timed("result list: create (load)", [&] { list = new merivand::Tfrm_STREDIT(state, windows); });
        timed("result list: show and paint", [&] {
            list->show();
            QApplication::processEvents();
            list->repaint();
        });
        merivand::LineList& listBox = *list->findChild<merivand::LineList*>("LstBox_FindStr");
        timed("result list: select the last, in view", [&] {
            listBox.select(static_cast<int>(lines - 1));
            list->repaint();
        });
        timed("result list: scroll through, 2000 pages", [&] { scrollThrough(listBox); });
        // Each line written above starts with "a", so no early match can cut the search short.
        timed("result list: type a letter no entry starts with", [&] { listBox.keyboardSearch("z"); });
        delete list;
    }
    {
        merivand::Tfrm_View* view = nullptr;
        timed("viewer: create (first load)", [&] { view = new merivand::Tfrm_View(state); });
        timed("viewer: show, second load, paint", [&] {
            view->show();
            QApplication::processEvents();
            // A second pass, for events queued while the first one ran.
            QApplication::processEvents();
            view->repaint();
        });
        timed("viewer: scroll through, 2000 pages", [&] { scrollThrough(*view->findChild<merivand::LineList*>("LstBox_ViewFile")); });
        delete view;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
