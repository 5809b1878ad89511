#pragma once

#include <QIcon>
#include <QImage>

namespace merivand {

// The program's icon, drawn here: a text page under a magnifying glass,
// 32 x 32 pixels, sixteen colours, transparent around.  Every window that
// shows the program's picture shows this one.
QImage programIconImage();
QIcon programIcon();

} // namespace merivand
