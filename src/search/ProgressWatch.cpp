#include "search/ProgressWatch.h"

#include "search/Tfrm_Progress.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace merivand {

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

ProgressWatch::ProgressWatch(QWidget& over) : over_(over)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

ProgressWatch::~ProgressWatch()
{
    qApp->removeEventFilter(this);
    if (busyCursor_)
        QApplication::restoreOverrideCursor();
}

bool ProgressWatch::stopRequested(const SearchProgress& progress)
{
    if (stopping_)
        return true;
    if (!window_ && Clock::now() - start_ >= kShowAfter)
        showWindow();
    if (window_)
        window_->showProgress(progress);
    if (window_ && window_->stopAsked())
        stopping_ = true;
    return stopping_;
}

void ProgressWatch::stop()
{
    stopping_ = true;
    if (stopSource_)
        stopSource_->request_stop();
}

SearchOutcome ProgressWatch::follow(const RunProgress& progress, const Search& search)
{
    std::stop_source stopSource;
    stopSource_ = &stopSource;
    if (stopping_)
        stopSource.request_stop();
    QEventLoop loop;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    SearchOutcome outcome;
    std::exception_ptr thrown;
    std::thread worker([&] {
        try {
            outcome = search(StopToken(stopSource.get_token()));
        } catch (...) {
            thrown = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    const auto isDone = [&] {
        std::lock_guard lock(mutex);
        return done;
    };
    // A short run handles no event: the click that started it is its last.
    {
        std::unique_lock lock(mutex);
        ended.wait_for(lock, kLookEvery, [&] { return done; });
    }
    if (!isDone()) {
        QTimer looks;
        looks.setInterval(kLookEvery);
        QObject::connect(&looks, &QTimer::timeout, [&] {
            if (stopRequested(progress.snapshot()))
                stopSource.request_stop();
        });
        looks.start();
        if (!isDone())
            loop.exec();
    }
    worker.join();
    stopSource_ = nullptr;
    if (thrown)
        std::rethrow_exception(thrown);
    return outcome;
}

void ProgressWatch::showWindow()
{
    // The progress window says the program is busy; the pointer over its
    // button is the ordinary one.
    QApplication::restoreOverrideCursor();
    busyCursor_ = false;
    window_ = std::make_unique<Tfrm_Progress>(&over_);
    window_->show();
    window_->activateWindow();
}

void ProgressWatch::keepKeyboardWithWindow(QObject* receiver, QEvent* event)
{
    // Another window activated (under a window manager, by a click on it)
    // gives the activation back.  Esc pressed where the window manager kept
    // the keyboard all the same asks for the stop as on the progress window.
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (event->type() == QEvent::WindowActivate && widget && widget->isWindow())
        window_->activateWindow();
    else if (event->type() == QEvent::KeyPress && widget && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        window_->reject();
}

bool ProgressWatch::insideWindow(QObject* receiver) const
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    return window_ && widget && widget->window() == window_.get();
}

bool ProgressWatch::eventFilter(QObject* receiver, QEvent* event)
{
    if (window_ && !insideWindow(receiver))
        keepKeyboardWithWindow(receiver, event);
    // Input for a widget of another window, or a shortcut of another window
    // (an action's or a menu's), goes nowhere.
    if (!isInput(event->type()) || insideWindow(receiver))
        return false;
    return receiver->isWidgetType() || event->type() == QEvent::Shortcut;
}

} // namespace merivand
