#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace merivand {

// Where a top-level window and its frame go.  A window manager draws a
// frame (border and title) around the window's client area; the designs
// give the place and size of that frame, the outer rectangle.  Without a
// window manager the frame is empty and client and outer coincide.
//
// The frame is settled before the window first appears: the window manager
// is asked for the frame it will draw (_NET_REQUEST_FRAME_EXTENTS) while the
// window is still unmapped.  A window manager that does not answer, or
// whose frame turns out other than announced, is followed once: the first
// frame seen once the window is up is kept, and the window is placed again
// when it differs from the one it was placed by.  Later changes (the person
// moving or sizing the window) are left alone.
class OuterFrame : public QObject {
    Q_OBJECT

public:
    // The frame of `window` where its .ui file puts it (setupUi comes
    // first): the outer rectangle has the size of the window's geometry
    // there and its top left corner at the property designedTopLeft (the
    // window's own place in a .ui file sets nothing).  The client area is
    // that less the frame.  Settled at the window's first show.
    static void placeAsDesigned(QWidget& window);
    // `window` keeps its client size and its frame is centred on its
    // screen, at each show.
    static void centreOnScreen(QWidget& window);

    // Where a frame of `outerSize` goes to be centred on a screen of
    // `screenSize`: (screen - frame) / 2 on each axis, integer division.
    static QPoint centredTopLeft(QSize screenSize, QSize outerSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Rule { Designed, Centred };
    OuterFrame(QWidget& window, Rule rule, const QRect& designed);

    // Places the window by its rule for a frame of `frame`.
    void placeFor(const QMargins& frame);
    // The frame as the window system knows it now.
    QMargins knownFrame() const;

    QWidget& window_;
    Rule rule_;
    QRect designed_;
    bool shownOnce_ = false;
    // A frame may still change what the window was placed by.
    bool following_ = false;
    QMargins placedFor_;
};

} // namespace merivand
