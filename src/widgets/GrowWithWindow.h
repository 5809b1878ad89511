#pragma once

#include <QRect>
#include <QSize>

#include <utility>
#include <vector>

class QWidget;

namespace merivand {

// How a control follows the size of the widget it sits in: which of its
// edges move with the container's right and bottom edges.
struct Follow {
    bool width = false;  // its right edge moves, its left stays: it widens
    bool height = false; // its bottom edge moves: it grows taller
    bool right = false;  // it moves right with the container's right edge
    bool bottom = false; // it moves down with the bottom edge
};

// Where a control designed at `designed` goes when its container has grown
// by `growth` from its designed size (negative: shrunk); never smaller
// than 1 x 1.
QRect followedGeometry(const QRect& designed, QSize growth, Follow follow);

// From now on the controls follow `container`'s size as `follow` says:
// their geometry now is the designed one, for the size the container has
// when it is first shown (now, if it is shown already).
void followContainerSize(QWidget& container, const std::vector<std::pair<QWidget*, Follow>>& controls);

} // namespace merivand
