/*
 * Tells glyphs apart by their pixels: text is drawn on a blank canvas, its ink is cut out and
 * stretched to one common square, and two such squares are compared grey level by grey level.
 * Position and size drop out before the comparison, and so do the glyph's proportions.
 */
#include "support/GlyphInk.h"

#include <QFont>
#include <QPainter>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdlib>

namespace merivand::test {

QImage inkOf(const QImage& image, const QImage& background)
{
    QRect box;
    // Both images are read at the same coordinates, so `background` must cover `image`. On white
    // (255), grey 191 differs by 64 and is no ink; 190 is.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background.pixel(x, y))) > 64)
                box |= QRect(x, y, 1, 1);
    if (box.isEmpty())
        return {};
    return image.copy(box).convertToFormat(QImage::Format_Grayscale8).scaled(kInkSide, kInkSide,
                                                                           Qt::IgnoreAspectRatio,
                                                                           Qt::SmoothTransformation);
}

QImage rendering(const QString& text, const QString& family, int pixels)
{
    QImage canvas(4 * pixels, 2 * pixels, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // Copied before painting: the painter detaches `canvas` from the shared pixels, so `blank`
    // stays white.
    const QImage blank = canvas;
    QPainter painter(&canvas);
    QFont font(family);
    font.setPixelSize(pixels);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(canvas.rect(), Qt::AlignCenter, text);
    painter.end();
    return inkOf(canvas, blank);
}

int inkDistance(const QImage& a, const QImage& b)
{
    // 0 means equal inks; the most is 24 * 24 * 255 = 146880.
    int sum = 0;
    for (int y = 0; y < kInkSide; ++y)
        for (int x = 0; x < kInkSide; ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum;
}

bool looksLikeABackslash(const QImage& drawn, int pixels)
{
    const QImage backslash = rendering(QStringLiteral("\\"), QStringLiteral("Noto Sans Mono CJK JP"), pixels);
    const QImage yen = rendering(QStringLiteral("\u00a5"), QStringLiteral("Noto Sans Mono CJK JP"), pixels);
    EXPECT_FALSE(backslash.isNull());
    EXPECT_FALSE(yen.isNull());
    // Two references drawn alike could not decide anything.
    EXPECT_GT(inkDistance(backslash, yen), 0);
    return inkDistance(drawn, backslash) < inkDistance(drawn, yen);
}

} // namespace merivand::test
