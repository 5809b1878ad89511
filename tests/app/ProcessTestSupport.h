#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace merivand::test {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The path of the program built by this tree (build/merivand).
std::string builtProgramPath();

// Copies the built program into `directory` as "merivand" (so that its
// settings file is `directory`/merivand.INI) and returns the copy's path.
std::string installProgramCopy(const std::string& directory);

// A child process started without a shell.  Ended with SIGKILL when the
// object goes and it still runs.
class ChildProcess {
public:
    // argv[0] is the program's path; `extra` is added to (or replaces in)
    // this process's environment.
    ChildProcess(const std::vector<std::string>& argv, const Environment& extra = {},
                 const std::string& workingDirectory = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The exit status once it has ended, or nothing while it still runs after
    // `limit` (the limit only keeps a broken program from hanging the test).
    // A process ended by a signal gives 128 + the signal's number.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    void kill();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// What manages the windows on a private X server: nothing, so that client
// area and frame coincide, or a window manager that frames them.
enum class WindowManager { None, Openbox };

// Both, for tests that run once with each.
inline const std::vector<WindowManager> kEveryWindowManager{WindowManager::None, WindowManager::Openbox};

// "NoWindowManager", "Openbox": the name of a test's variant.
std::string windowManagerName(WindowManager manager);
inline void PrintTo(WindowManager manager, std::ostream* out)
{
    *out << windowManagerName(manager);
}

// A private X server (Xvfb) on a display number it chooses itself, with
// `manager` running on it: the server counts as started once the window
// manager manages windows.
class XvfbServer {
public:
    explicit XvfbServer(WindowManager manager = WindowManager::None, const std::string& screen = "1024x768x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool started() const { return !display_.empty(); }
    // ":N"
    const std::string& display() const { return display_; }
    // The environment for a Qt program on this display.
    Environment environment() const;

private:
    // Starts the window manager and waits until it has announced itself on
    // the root window; false when it did not.
    bool startWindowManager(WindowManager manager);

    pid_t serverPid_ = -1;
    pid_t managerPid_ = -1;
    std::string display_;
};

struct CommandResult {
    int status = -1;
    std::string output; // standard output
};

// Runs a command to its end (at most `limit`) and collects its output.
CommandResult runCommand(const std::vector<std::string>& argv, const Environment& extra = {},
                         std::chrono::milliseconds limit = std::chrono::seconds(60));

// The titles of the program's windows, as the window searches below take
// them (they hold nothing a regular expression reads specially).
inline const std::string kMainWindowTitle = "検索ディレクトリ指定";
inline const std::string kResultListTitle = "検索文字列リスト";
inline const std::string kAboutBoxTitle = "バージョン情報";
// The one window of [View] Desktop.
inline const std::string kDesktopWindowTitle = "Merivand 検索";

// A regular expression (for the window searches) that matches `text`
// literally.
std::string literalPattern(const std::string& text);

// The ids of the visible windows whose name matches `name` (xdotool).
std::vector<std::string> findWindows(const std::string& display, const std::string& name);

// Waits until a window named `name` is visible and returns its id; nothing
// when none appeared within `limit`.
std::optional<std::string> waitForWindow(const std::string& display, const std::string& name,
                                         std::chrono::milliseconds limit = std::chrono::seconds(60));

// Waits until no window named `name` is visible; false when one still is
// after `limit` (the limit only keeps a broken program from hanging the test).
bool waitUntilGone(const std::string& display, const std::string& name,
                   std::chrono::milliseconds limit = std::chrono::seconds(60));

// Gives the window the keyboard focus and types the keys (xdotool names:
// "Tab", "Return", "space").
void typeKeys(const std::string& display, const std::string& window, const std::vector<std::string>& keys);

// Binds each of `keys`, characters the keyboard map lacks named by their
// code point ("U30D5"), to a key of the map of `display` that holds nothing;
// false when one is not such a name or no free key is left.  Without it
// xdotool maps a spare key to each such character for the moment it types
// it, and a program slow to take a key in (a sanitizer build under load)
// reads the key by the next mapping: bound before the program starts, the
// map never changes while it reads keys.
bool bindKeys(const std::string& display, const std::vector<std::string>& keys);

// Types `text` (plain ASCII letters) into ComboBox1 of the main window and
// presses Execute, all by keys: the window opens with the focus on
// Btn_Exec, two steps back in the tab order is ComboBox1, two on from there
// Btn_Exec again.
void searchFromMainWindow(const std::string& display, const std::string& mainWindow, const std::string& text);

// Whether the error box `box` shows `message` (UTF-8, without the closing
// "。"): its client area is drawn pixel for pixel as the box of
// `program --error message`, started with `env` beside it, out of its way.
bool showsErrorMessage(const std::string& display, const std::string& box, const std::string& program,
                       const Environment& env, const std::string& message);

// A click of the left mouse button at `x`, `y` of `window`'s client area.
void clickAt(const std::string& display, const std::string& window, int x, int y);

// The keys that search for `text` (plain ASCII letters) from the main
// window with [View] Desktop on: from Btn_Exec four steps back (past the
// three check boxes) is ComboBox1, where Return searches.
std::vector<std::string> desktopSearchKeys(const std::string& text);

// The visible windows of the program, its pop-up menus among them.
std::size_t programWindowCount(const std::string& display);

// Chooses the first command of the main window's Help menu: a click on the
// menu's title at the left of the menu bar, then, once the menu has popped
// up, Down and Return.
void chooseFirstHelpCommand(const std::string& display, const std::string& mainWindow);

// A window's client area on the screen and the frame around it.
struct WindowFrame {
    int x = 0, y = 0, width = 0, height = 0;          // client area (xwininfo)
    int left = 0, right = 0, top = 0, bottom = 0;     // _NET_FRAME_EXTENTS, 0 without
    int outerX() const { return x - left; }
    int outerY() const { return y - top; }
    int outerWidth() const { return left + width + right; }
    int outerHeight() const { return top + height + bottom; }
};

// The frame of `window` as the X server reports it; nothing when the
// window is unknown.
std::optional<WindowFrame> readWindowFrame(const std::string& display, const std::string& window);

// A window's client area as the X server holds it: width x height pixels,
// row by row, each 0xRRGGBB.
struct WindowImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The pixels of `window` as it is drawn now; nothing when it is unknown or
// not on the screen.
std::optional<WindowImage> grabWindow(const std::string& display, const std::string& window);

} // namespace merivand::test
