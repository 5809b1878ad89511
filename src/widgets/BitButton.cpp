/*
 * Paints a push button in layers: the style draws the bevel, then come the glyph, the caption and,
 * with the focus, the focus frame. glyphRect and captionRect split the button's area between glyph
 * and caption, and a null glyph leaves all of it to the caption.
 */
#include "widgets/BitButton.h"

#include "widgets/SixteenColours.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace merivand {

BitButton::BitButton(QWidget* parent) : QPushButton(parent) {}

void BitButton::makeOkKind()
{
    setText(QStringLiteral("OK"));
    setGlyph(okGlyph());
    setDefault(true);
}

void BitButton::setGlyph(const QImage& glyph)
{
    glyph_ = glyph;
    update();
}

QRect BitButton::glyphRect(const QRect& bounds) const
{
    if (glyph_.isNull())
        return {};
    // Centres the glyph vertically, rounding down: 18 pixels in a height of 25 start 3 below the
    // top.
    const int top = bounds.top() + (bounds.height() - glyph_.height()) / 2;
    return {bounds.left() + kMargin, top, glyph_.width(), glyph_.height()};
}

QRect BitButton::captionRect(const QRect& bounds) const
{
    const QRect glyph = glyphRect(bounds);
    QRect space = bounds;
    if (!glyph.isNull())
        space.setLeft(glyph.right() + 1);
    return space;
}

void BitButton::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Clears the copy in the option, not the button's own text, which is drawn further down in its
    // own place.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect bounds = rect();
    if (!glyph_.isNull())
        painter.drawImage(glyphRect(bounds).topLeft(), glyph_);
    painter.drawItemText(captionRect(bounds), Qt::AlignCenter, palette(), isEnabled(), text(), QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

QImage BitButton::okGlyph()
{
    using namespace colours16;
    QImage image(18, 18, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(darkGreen, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(QPolygon({{3, 9}, {7, 13}, {15, 4}}));
    // The thin bright line lies one pixel higher, over the broad dark one, which shows around it
    // as an edge.
    p.setPen(QPen(green, 1));
    p.drawPolyline(QPolygon({{3, 8}, {7, 12}, {15, 3}}));
    p.end();
    return image;
}

} // namespace merivand
