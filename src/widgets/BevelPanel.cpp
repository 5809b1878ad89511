/*
 * Paints two nested shade panels over the whole widget, using the palette's colours.
 */
#include "widgets/BevelPanel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace merivand {

BevelPanel::BevelPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void BevelPanel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect outer = rect();
    qDrawShadePanel(&painter, outer, palette(), /*sunken=*/true, kBevelWidth);
    // Inset by the outer bevel on every side: in a 100 x 40 panel the inner one covers 98 x 38.
    qDrawShadePanel(&painter, outer.adjusted(kBevelWidth, kBevelWidth, -kBevelWidth, -kBevelWidth), palette(),
                    /*sunken=*/false, kBevelWidth);
}

} // namespace merivand
