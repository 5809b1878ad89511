#pragma once

#include "run/SearchOutcome.h"
#include "run/StopToken.h"
#include "search/SearchProgress.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

class QWidget;

namespace merivand {

class Tfrm_Progress;

// The main window's watch over a search run.
//
// The run searches the files on a thread of its own (follow()), which the
// watch starts and waits for on the GUI thread: the run publishes its
// progress, the watch reads it every kLookEvery and, from kShowAfter on,
// shows it in the progress window over the main window; a stop asked for
// there reaches the run through its stop token.  After the first
// kLookEvery the GUI thread handles its events while it waits, so the
// windows repaint and answer the window manager; a shorter run shows
// nothing but the busy cursor.
//
// While the watch lives, no input reaches any window but the progress
// window: the main window's buttons, menu and keys do nothing, so no other
// command starts.  Once the progress window is up it keeps the keyboard:
// another window of the program activated gives the activation back, and
// Esc pressed in any of them stops the run as on the progress window.  A
// close of the main window does get through (see Tfrm_QUARVEL::closeEvent),
// and stop() stops the run.
class ProgressWatch final : public QObject, public SearchRunObserver {
public:
    static constexpr std::chrono::milliseconds kShowAfter{500};
    static constexpr std::chrono::milliseconds kLookEvery{100};

    // `over`: the window the progress window is shown over.
    explicit ProgressWatch(QWidget& over);
    ~ProgressWatch() override;

    // Runs `search` on a thread of its own with a stop token of the watch's
    // and waits for its outcome, watching `progress` meanwhile.  What the
    // search throws is thrown here.
    using Search = std::function<SearchOutcome(const StopToken& stop)>;
    SearchOutcome follow(const RunProgress& progress, const Search& search);

    // One look at the run: `progress` shown (the progress window opened
    // once the run has taken kShowAfter); true once a stop was asked for.
    bool stopRequested(const SearchProgress& progress) override;
    // Stops the run.
    void stop();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void showWindow();
    bool insideWindow(QObject* receiver) const;
    void keepKeyboardWithWindow(QObject* receiver, QEvent* event);

    QWidget& over_;
    const Clock::time_point start_ = Clock::now();
    std::unique_ptr<Tfrm_Progress> window_; // the progress window, once shown
    bool busyCursor_ = true;
    bool stopping_ = false;
    std::stop_source* stopSource_ = nullptr; // of the run being followed
};

} // namespace merivand
