#include "widgets/OuterFrame.h"

#include "widgets/FrameExtents.h"

#include <QEvent>
#include <QScreen>
#include <QVariant>
#include <QWindow>
#include <QWidget>

#include <cassert>

namespace merivand {

OuterFrame::OuterFrame(QWidget& window, Rule rule, const QRect& designed)
    : QObject(&window), window_(window), rule_(rule), designed_(designed)
{
    window.installEventFilter(this);
}

void OuterFrame::placeAsDesigned(QWidget& window)
{
    const QVariant topLeft = window.property("designedTopLeft");
    assert(topLeft.isValid());
    const QRect outer(topLeft.toPoint(), window.size());
    // Until the first show the frame is unknown: the design as it stands.
    window.resize(outer.size());
    window.move(outer.topLeft());
    new OuterFrame(window, Rule::Designed, outer);
}

void OuterFrame::centreOnScreen(QWidget& window)
{
    new OuterFrame(window, Rule::Centred, {});
}

QPoint OuterFrame::centredTopLeft(QSize screenSize, QSize outerSize)
{
    return {(screenSize.width() - outerSize.width()) / 2, (screenSize.height() - outerSize.height()) / 2};
}

bool OuterFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // The show that maps the window (not the window system's own
        // report that it has appeared).
        if (event->spontaneous() || (rule_ == Rule::Designed && shownOnce_))
            break;
        shownOnce_ = true;
        placeFor(askFrameExtents(window_).value_or(knownFrame()));
        following_ = true;
        break;
    // Whichever comes first once the window is up and the window manager
    // has framed it: the frame's margins are known from then on.
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
        if (following_ && window_.isVisible()) {
            const QMargins frame = knownFrame();
            if (!frame.isNull()) {
                following_ = false;
                if (frame != placedFor_)
                    placeFor(frame);
            }
        }
        break;
    default:
        break;
    }
    return false;
}

void OuterFrame::placeFor(const QMargins& frame)
{
    // The window exists by now, and Qt places an existing window by its
    // client area: the frame's corner is turned into the client's here.
    placedFor_ = frame;
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QPoint clientOffset(frame.left(), frame.top());
    switch (rule_) {
    case Rule::Designed:
        window_.setGeometry(QRect(designed_.topLeft() + clientOffset, designed_.size() - frameSize));
        break;
    case Rule::Centred:
        if (const QScreen* screen = window_.screen()) {
            const QRect whole = screen->geometry();
            const QPoint outerTopLeft = whole.topLeft() + centredTopLeft(whole.size(), window_.size() + frameSize);
            window_.setGeometry(QRect(outerTopLeft + clientOffset, window_.size()));
        }
        break;
    }
}

QMargins OuterFrame::knownFrame() const
{
    // The native window's own margins are read afresh whenever the window
    // manager has changed them; the widget's frame geometry may lag behind.
    if (const QWindow* native = window_.windowHandle())
        return native->frameMargins();
    return {};
}

} // namespace merivand
