#pragma once

#include <QIcon>
#include <QImage>

namespace merivand {

// The program's icon, drawn here: a text page under a magnifying glass,
// 32 x 32 pixels, sixteen colours, transparent around.  The main window and
// the About box show the same picture.
QImage programIconImage();
QIcon programIcon();

} // namespace merivand
