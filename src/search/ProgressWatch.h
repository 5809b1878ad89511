#pragma once

#include "search/SearchProgress.h"

#include <QObject>

#include <chrono>
#include <memory>

class QWidget;

namespace merivand {

class Tfrm_Progress;

// The main window's watch over a search run (the run's SearchRunObserver).
//
// The run calls the watch back on the GUI thread, which owns the file
// list, Edit1 and the work-file channels the run works on (the files may be
// read and scanned on worker threads meanwhile, see runSearch); a run that
// is not stopped does exactly what it does unwatched.  Each time the run
// asks, at most every kLookEvery, the watch lets the program handle its
// pending events, so the windows repaint and answer the window manager;
// from kShowAfter on it shows the progress window over the main window with
// the run's counts.
// A shorter run shows nothing but the busy cursor.
//
// While the watch lives, no input reaches any window but the progress
// window: the main window's buttons, menu and keys do nothing, so no other
// command starts.  Once the progress window is up it keeps the keyboard:
// another window of the program activated gives the activation back, and
// Esc pressed in any of them stops the run as on the progress window.  A close of the main window does get through (see
// Tfrm_QUARVEL::closeEvent), and stop() ends the run at its next question.
class ProgressWatch final : public QObject, public SearchRunObserver {
public:
    static constexpr std::chrono::milliseconds kShowAfter{500};
    static constexpr std::chrono::milliseconds kLookEvery{100};

    // `over`: the window the progress window is shown over.
    explicit ProgressWatch(QWidget& over);
    ~ProgressWatch() override;

    bool stopRequested(const SearchProgress& progress) override;
    // Stops the run at its next question.
    void stop() { stopping_ = true; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void showWindow();
    bool insideWindow(QObject* receiver) const;
    void keepKeyboardWithWindow(QObject* receiver, QEvent* event);

    QWidget& over_;
    const Clock::time_point start_ = Clock::now();
    Clock::time_point nextLook_ = start_ + kLookEvery;
    std::unique_ptr<Tfrm_Progress> window_; // the progress window, once shown
    bool busyCursor_ = true;
    bool stopping_ = false;
};

} // namespace merivand
