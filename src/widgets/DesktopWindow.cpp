#include "widgets/DesktopWindow.h"

#include "widgets/Fonts.h"
#include "widgets/LineList.h"

#include <QWidget>

namespace merivand {

namespace {

// The gothic face is fixed-width: a full-width character is two half-width
// ones wide.
constexpr int kListFontPixels = 14;

} // namespace

void showAsDesktopWindow(QWidget& window, LineList& list, const std::vector<std::pair<QWidget*, Follow>>& others)
{
    window.setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    list.setFont(designFont(faces::gothic, kListFontPixels));
    list.setTabStops(true);
    std::vector<std::pair<QWidget*, Follow>> controls{{&list, Follow{.width = true, .height = true}}};
    controls.insert(controls.end(), others.begin(), others.end());
    followContainerSize(window, controls);
}

} // namespace merivand
