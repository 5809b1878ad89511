/*
 * Starts child processes, runs a private X server and drives the program's windows on it from
 * outside, as a user would with keyboard and mouse. Processes start through one fork-and-exec
 * helper, which serves the long-lived children, the X server with its window manager, and short
 * commands whose output is collected. The window functions mostly run xdotool, xprop or xwininfo
 * as such commands and parse the text; key binding and pixel grabbing talk to the server over xcb.
 * They share no variables: what links one call to the next is the state of the X server named by
 * the display string, such as focus and keyboard map. A server must therefore have started before
 * the window functions are used.
 */
#include "ProcessTestSupport.h"

#include "support/WaitUntil.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <xcb/xcb.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace merivand::test {

namespace {

// Inherited entries whose name occurs in `extra` are dropped before the new ones are appended, so
// the child never sees an old and a new value side by side. With DISPLAY=:0 inherited and
// {"DISPLAY", ":5"} given, only DISPLAY=:5 is passed on.
std::vector<std::string> mergedEnvironment(const Environment& extra)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [key, value] : extra)
            replaced = replaced || key == name;
        if (!replaced)
            result.push_back(text);
    }
    for (const auto& [key, value] : extra)
        result.push_back(key + "=" + value);
    return result;
}

// The result points into `texts`, which must stay alive and unchanged while the pointers are used.
// The closing null marks the end of the array for execve.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// fork + exec; `prepare` runs in the child before exec.
template <typename Prepare>
pid_t spawn(std::vector<std::string> argv, const Environment& extra, const std::string& workingDirectory,
            Prepare prepare)
{
    // Built before the fork, so the child finds the strings and pointer arrays ready in its copy
    // of the memory.
    std::vector<std::string> env = mergedEnvironment(extra);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(env);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // The child must not return into the test program's code. `_exit` ends it without running the
    // exit handlers or flushing the output buffers copied from the parent. The parent learns of a
    // failure only from the exit status: 126 for the working directory, 127 for the exec.
    if (pid == 0) {
        prepare();
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0)
            ::_exit(126);
        ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
        ::_exit(127);
    }
    return pid;
}

// Standard output and error go to /dev/null (in a child before exec).
void silenceOutput()
{
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, STDOUT_FILENO);
    ::dup2(devnull, STDERR_FILENO);
}

// execve does not search PATH, so a bare name has to be turned into a path here. When no directory
// holds the program the name comes back as it was, and execve then looks for it only in the
// working directory.
std::string whichProgram(const std::string& name)
{
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
        const std::string path = std::string(dir) + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return name;
}

} // namespace

std::string builtProgramPath()
{
    return MERIVAND_PROGRAM_PATH;
}

std::string installProgramCopy(const std::string& directory)
{
    const std::string copy = directory + "/merivand";
    std::filesystem::copy_file(builtProgramPath(), copy, std::filesystem::copy_options::overwrite_existing);
    // Replaces the copied mode with read, write and execute for the owner alone, whatever the
    // built file had.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    return copy;
}

// Throws when the fork fails. A program that cannot be executed does not show here: it appears
// later as a child that has ended with 127.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& extra,
                           const std::string& workingDirectory)
{
    pid_ = spawn(argv, extra, workingDirectory, [] {});
}

ChildProcess::~ChildProcess()
{
    kill();
}

// waitpid gives 0 while the child runs and its pid once it has ended. That second answer comes
// only once, because it also reaps the child, so the status is kept in `status_` and later calls
// do not ask again. An exit with 3 is stored as 3, an end by signal 11 as 139.
bool ChildProcess::running()
{
    if (status_ || pid_ < 0)
        return false;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return done == 0;
}

// The poll itself fills `status_`, since running() reaps the child on the call that finds it
// ended.
std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds limit)
{
    if (!waitUntil([this] { return !running(); }, limit))
        return std::nullopt;
    return status_;
}

// Asking running() first keeps the signal from going to a pid that has already been reaped and may
// belong to another process by now. The blocking wait leaves no zombie, and the stored 137 (128 +
// 9) makes further calls do nothing.
void ChildProcess::kill()
{
    if (running()) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = 128 + SIGKILL;
    }
}

// Letters only, because googletest takes no spaces or punctuation in the name of a parameterised
// test.
std::string windowManagerName(WindowManager manager)
{
    return manager == WindowManager::Openbox ? "Openbox" : "NoWindowManager";
}

// Failures of the pipe, the server or the window manager leave `display_` empty, which is what
// started() tests; callers must check it before using the display.
XvfbServer::XvfbServer(WindowManager manager, const std::string& screen)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    // Xvfb picks a free display and writes its number to the descriptor
    // given with -displayfd once it accepts connections.  -noreset: by
    // default the server resets when its last client goes, and a program
    // that opens the display twice in a row (Emacs does) can meet the
    // server in the middle of that reset and fail to connect.
    std::vector<std::string> argv{whichProgram("Xvfb"), "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                  screen, "-nolisten", "tcp", "-noreset"};
    // The child closes only the read end: Xvfb inherits the write end through the exec and needs
    // it under the same number that was put into its arguments.
    const int writeEnd = ready[1];
    const int readEnd = ready[0];
    const pid_t pid = spawn(argv, {}, {}, [readEnd] {
        ::close(readEnd);
        silenceOutput();
    });
    ::close(writeEnd);
    // The parent has closed its own write end by now, so a server that dies without an answer ends
    // the loop with end of file instead of blocking it. An answer of "7" and a newline gives the
    // display ":7".
    std::string number;
    char c = 0;
    while (::read(readEnd, &c, 1) == 1 && c != '\n')
        number += c;
    ::close(readEnd);
    // Stored before the early return, so that the destructor also ends a server that never
    // reported a display.
    serverPid_ = pid;
    if (number.empty())
        return;
    display_ = ":" + number;
    if (!startWindowManager(manager))
        display_.clear();
}

// With no window manager wanted there is nothing to wait for. On a timeout the manager's pid stays
// in `managerPid_`, so the destructor still ends the process although the constructor then clears
// the display.
bool XvfbServer::startWindowManager(WindowManager manager)
{
    if (manager == WindowManager::None)
        return true;
    // Its own settings as shipped, whatever the person running the tests
    // has configured, and no session manager to talk to.
    managerPid_ = spawn({whichProgram("openbox"), "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"},
                        {{"DISPLAY", display_}}, {}, [] { silenceOutput(); });
    // The window manager has taken the screen once it names its check
    // window on the root window.
    return waitUntil(
        [this] {
            const CommandResult check =
                runCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {{"DISPLAY", display_}});
            return check.output.find("window id #") != std::string::npos;
        },
        std::chrono::seconds(30));
}

XvfbServer::~XvfbServer()
{
    // The window manager goes first, being a client of the server. Each is waited for, so both
    // have ended when the destructor returns.
    for (const pid_t pid : {managerPid_, serverPid_}) {
        // A pid still at -1 was never started, and kill with -1 would signal every process the
        // user may signal.
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
}

Environment XvfbServer::environment() const
{
    return {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", ""}};
}

// `status` stays -1 when the pipe cannot be made or the limit passes; in the second case the
// command is killed and the output read so far is still returned. A command that cannot be
// executed gives 127.
CommandResult runCommand(const std::vector<std::string>& argv, const Environment& extra,
                         std::chrono::milliseconds limit)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    std::vector<std::string> resolved = argv;
    if (!resolved.empty() && resolved[0].find('/') == std::string::npos)
        resolved[0] = whichProgram(resolved[0]);
    const int readEnd = out[0];
    const int writeEnd = out[1];
    const pid_t pid = spawn(resolved, extra, {}, [&] {
        ::close(readEnd);
        ::dup2(writeEnd, STDOUT_FILENO);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDERR_FILENO);
    });
    ::close(writeEnd);
    ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
    CommandResult result;
    // Takes what the pipe holds now; the descriptor is non-blocking, so read fails instead of
    // waiting once the pipe is empty. It has to run on every poll, since a command that fills the
    // pipe would block in its write and never end.
    const auto readOutput = [&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(readEnd, buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<std::size_t>(n));
    };
    int status = 0;
    if (waitUntil([&] { readOutput(); return ::waitpid(pid, &status, WNOHANG) == pid; }, limit)) {
        // Picks up what the command wrote between the last read and its end.
        readOutput();
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(readEnd);
    return result;
}

// Puts a backslash before each special character: "A.TXT (1)" becomes "A\.TXT \(1\)". The bytes of
// multi-byte UTF-8 characters match none of the listed ones and pass unchanged.
std::string literalPattern(const std::string& text)
{
    std::string pattern;
    for (char c : text) {
        if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The anchors make the pattern cover the whole title, so a longer title that merely contains
// `name` does not match. `name` is read as a regular expression; text with special characters has
// to go through literalPattern first. A failed search looks the same as no window.
std::vector<std::string> findWindows(const std::string& display, const std::string& name)
{
    const CommandResult found =
        runCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"}, {{"DISPLAY", display}});
    std::vector<std::string> ids;
    std::istringstream lines(found.output);
    for (std::string id; std::getline(lines, id);) {
        if (!id.empty())
            ids.push_back(id);
    }
    return ids;
}

// When several windows match, the first one xdotool lists is returned.
std::optional<std::string> waitForWindow(const std::string& display, const std::string& name,
                                         std::chrono::milliseconds limit)
{
    std::vector<std::string> ids;
    const auto found = [&] {
        ids = findWindows(display, name);
        return !ids.empty();
    };
    if (!waitUntil(found, limit, std::chrono::milliseconds(100)))
        return std::nullopt;
    return ids.front();
}

bool waitUntilGone(const std::string& display, const std::string& name, std::chrono::milliseconds limit)
{
    return waitUntil([&] { return findWindows(display, name).empty(); }, limit, std::chrono::milliseconds(100));
}

// The focus has to be set first, because xdotool key without a window sends its keys to whichever
// window holds the focus.
void typeKeys(const std::string& display, const std::string& window, const std::vector<std::string>& keys)
{
    runCommand({"xdotool", "windowfocus", "--sync", window}, {{"DISPLAY", display}}, std::chrono::seconds(10));
    std::vector<std::string> argv{"xdotool", "key", "--delay", "50"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    runCommand(argv, {{"DISPLAY", display}});
}

namespace {

// The keysym of a key named by its code point ("U30D5"), or nothing.
std::optional<xcb_keysym_t> unicodeKeysym(const std::string& key)
{
    // Accepts "U" and four to six hexadecimal digits, hence the sizes 5 to 7. Checking the digits
    // here also means stoul below cannot fail.
    if (key.size() < 5 || key.size() > 7 || key[0] != 'U'
        || key.find_first_not_of("0123456789ABCDEFabcdef", 1) != std::string::npos)
        return std::nullopt;
    // X encodes a Unicode character as its code point plus 0x01000000: "U30D5" gives 0x010030D5.
    return 0x01000000u | static_cast<xcb_keysym_t>(std::stoul(key.substr(1), nullptr, 16));
}

// Binds `keysyms` to the keys of the map that hold no keysym, one each.
bool bindToFreeKeys(xcb_connection_t* connection, const std::vector<xcb_keysym_t>& keysyms)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Both ends are included: keycodes 8 to 255 make 248 keys.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
    if (map == nullptr)
        return false;
    // The reply is one flat table with `perKey` entries for each key; row k belongs to keycode
    // min_keycode + k.
    const int perKey = map->keysyms_per_keycode;
    const xcb_keysym_t* held = xcb_get_keyboard_mapping_keysyms(map);
    std::size_t next = 0;
    for (int k = 0; k < count && next < keysyms.size(); ++k) {
        // A key counts as free only when all its entries are 0; one used on a single shift level
        // is left alone.
        if (std::any_of(held + k * perKey, held + (k + 1) * perKey, [](xcb_keysym_t s) { return s != 0; }))
            continue;
        // The same keysym fills the whole row, so the key gives the character whatever modifiers
        // are held.
        const std::vector<xcb_keysym_t> row(static_cast<std::size_t>(perKey), keysyms[next++]);
        const auto keycode = static_cast<xcb_keycode_t>(setup->min_keycode + k);
        // Waits until the server has handled the change. The result is an error to be freed or
        // null, which free accepts.
        std::free(xcb_request_check(connection, xcb_change_keyboard_mapping_checked(connection, 1, keycode,
                                                    static_cast<std::uint8_t>(perKey), row.data())));
    }
    std::free(map);
    // False when the free keys ran out; the keysyms bound until then stay bound.
    return next == keysyms.size();
}

} // namespace

// All names are converted before the connection is opened, so one bad name leaves the keyboard map
// untouched.
bool bindKeys(const std::string& display, const std::vector<std::string>& keys)
{
    std::vector<xcb_keysym_t> keysyms;
    for (const std::string& key : keys) {
        const std::optional<xcb_keysym_t> keysym = unicodeKeysym(key);
        if (!keysym)
            return false;
        keysyms.push_back(*keysym);
    }
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool bound = xcb_connection_has_error(connection) == 0 && bindToFreeKeys(connection, keysyms);
    // Needed after a failed connection too, as xcb_connect returns an object even then. The
    // bindings live in the server and outlast this connection; XvfbServer's -noreset keeps them
    // when no other client is connected.
    xcb_disconnect(connection);
    return bound;
}

// For "ab" the keys are shift+Tab twice, a, b, Tab twice and space, where the space presses the
// button.
void searchFromMainWindow(const std::string& display, const std::string& mainWindow, const std::string& text)
{
    std::vector<std::string> keys{"shift+Tab", "shift+Tab"};
    for (char c : text)
        keys.emplace_back(1, c);
    keys.insert(keys.end(), {"Tab", "Tab", "space"});
    typeKeys(display, mainWindow, keys);
}

// Compares pictures, since the text cannot be read from the window. The reference program lives
// only as long as this call: its ChildProcess kills it on return, whatever the result.
bool showsErrorMessage(const std::string& display, const std::string& box, const std::string& program,
                       const Environment& env, const std::string& message)
{
    ChildProcess reference({program, "--error", message}, env);
    std::string referenceBox;
    const auto shown = [&] {
        // Both boxes carry the same title, so the reference is the one whose id differs from
        // `box`; an id equal to `box` leaves the value found so far.
        for (const std::string& id : findWindows(display, "^Merivand$"))
            referenceBox = id == box ? referenceBox : id;
        return !referenceBox.empty();
    };
    if (!waitUntil(shown, std::chrono::seconds(60), std::chrono::milliseconds(100)))
        return false;
    // Into the corner away from the box, which is centred: a window covered
    // by another has no pixels of its own to compare.
    runCommand({"xdotool", "windowmove", "--sync", referenceBox, "0", "0"}, {{"DISPLAY", display}},
               std::chrono::seconds(10));
    // Repeated because either box may not be fully drawn yet. A window that cannot be grabbed
    // counts as not alike, and sizes are compared as well, since equal pixel counts can come from
    // different shapes.
    const auto alike = [&] {
        const std::optional<WindowImage> shownImage = grabWindow(display, box);
        const std::optional<WindowImage> referenceImage = grabWindow(display, referenceBox);
        return shownImage && referenceImage && shownImage->width == referenceImage->width &&
               shownImage->height == referenceImage->height && shownImage->pixels == referenceImage->pixels;
    };
    return waitUntil(alike, std::chrono::seconds(30), std::chrono::milliseconds(100));
}

void clickAt(const std::string& display, const std::string& window, int x, int y)
{
    runCommand({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"},
               {{"DISPLAY", display}});
}

std::vector<std::string> desktopSearchKeys(const std::string& text)
{
    std::vector<std::string> keys(4, "shift+Tab");
    for (char c : text)
        keys.emplace_back(1, c);
    keys.emplace_back("Return");
    return keys;
}

std::optional<WindowFrame> readWindowFrame(const std::string& display, const std::string& window)
{
    const Environment on{{"DISPLAY", display}};
    const CommandResult info = runCommand({"xwininfo", "-id", window}, on);
    if (info.status != 0)
        return std::nullopt;
    WindowFrame frame;
    const std::pair<const char*, int*> fields[] = {{"Absolute upper-left X:", &frame.x},
                                                   {"Absolute upper-left Y:", &frame.y},
                                                   {"Width:", &frame.width},
                                                   {"Height:", &frame.height}};
    // stoi skips the blanks after the label and stops at the first character that is no digit, so
    // the rest of the output does no harm. A missing label means no result rather than a
    // half-filled frame.
    for (const auto& [label, value] : fields) {
        const std::size_t at = info.output.find(label);
        if (at == std::string::npos)
            return std::nullopt;
        *value = std::stoi(info.output.substr(at + std::strlen(label)));
    }
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom", or no such
    // property without a window manager.
    const CommandResult extents = runCommand({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}, on);
    const std::size_t equals = extents.output.find(" = ");
    // Skips the three characters of " = " and reads the numbers, with `comma` swallowing the
    // separators: "1, 1, 20, 5" gives left 1, right 1, top 20, bottom 5. Without the property the
    // four stay 0 and the outer size equals the client area.
    if (equals != std::string::npos) {
        char comma = 0;
        std::istringstream values(extents.output.substr(equals + 3));
        values >> frame.left >> comma >> frame.right >> comma >> frame.top >> comma >> frame.bottom;
    }
    return frame;
}

std::optional<WindowImage> grabWindow(const std::string& display, const std::string& window)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    std::optional<WindowImage> image;
    if (xcb_connection_has_error(connection) == 0) {
        // Reads the id as decimal, the form xdotool prints; one written with 0x would come out as
        // 0.
        const auto id = static_cast<xcb_window_t>(std::stoul(window));
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
        // Asks for the whole client area with all colour planes. The server refuses this for a
        // window that is not viewable or reaches off the screen, and the reply is then null.
        xcb_get_image_reply_t* reply = geometry == nullptr ? nullptr
            : xcb_get_image_reply(connection,
                  xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, geometry->width, geometry->height,
                                ~0u),
                  nullptr);
        // A window of depth 24 on a true-colour visual: 32 bits a pixel, the
        // blue byte first.
        const std::size_t count = geometry ? std::size_t{geometry->width} * geometry->height : 0;
        // The length check keeps the copy below within the reply: a window of 10 x 5 must bring
        // exactly 200 bytes. Other depths or layouts give no image.
        if (reply && geometry->depth == 24 && static_cast<std::size_t>(xcb_get_image_data_length(reply)) == count * 4) {
            image.emplace();
            image->width = geometry->width;
            image->height = geometry->height;
            image->pixels.resize(count);
            std::memcpy(image->pixels.data(), xcb_get_image_data(reply), count * 4);
            // Clears the unused fourth byte, so that comparing two images depends on colour alone.
            for (std::uint32_t& pixel : image->pixels)
                pixel &= 0xFFFFFFu;
        }
        std::free(reply);
        std::free(geometry);
    }
    xcb_disconnect(connection);
    return image;
}

// Searching by class name rather than title also finds windows without a title.
std::size_t programWindowCount(const std::string& display)
{
    const CommandResult found =
        runCommand({"xdotool", "search", "--onlyvisible", "--classname", "merivand"}, {{"DISPLAY", display}});
    std::istringstream lines(found.output);
    std::size_t count = 0;
    for (std::string id; std::getline(lines, id);)
        count += !id.empty();
    return count;
}

void chooseFirstHelpCommand(const std::string& display, const std::string& mainWindow)
{
    // Counted before the click, or a menu that opens quickly would already be included and the
    // wait below would see no change.
    const std::size_t before = programWindowCount(display);
    runCommand({"xdotool", "mousemove", "--window", mainWindow, "20", "10", "click", "1"}, {{"DISPLAY", display}});
    waitUntil([&] { return programWindowCount(display) != before; }, std::chrono::seconds(60),
              std::chrono::milliseconds(50));
    // Sent without typeKeys, which would first move the focus to a given window; here the keys are
    // meant for the open menu.
    runCommand({"xdotool", "key", "Down", "Return"}, {{"DISPLAY", display}});
}

} // namespace merivand::test
