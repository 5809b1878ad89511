#pragma once

#include <QImage>
#include <QString>

namespace merivand::test {

// How a character is drawn, told from a widget's pixels: its ink compared
// with renderings of the glyphs it may be.

// The side the ink is compared at.
constexpr int kInkSide = 24;

// The ink of `image`, the pixels where it differs from `background`: their
// bounding box cut out of `image` and scaled to kInkSide x kInkSide, as grey
// levels; a null image when they do not differ.
QImage inkOf(const QImage& image, const QImage& background);

// `text` drawn black on white in `family` at `pixels`, its ink as inkOf
// gives it.
QImage rendering(const QString& text, const QString& family, int pixels);

// The sum of the grey levels' differences of two inks.
int inkDistance(const QImage& a, const QImage& b);

// Whether `drawn` (an ink) is the backslash rather than the yen sign, the
// two drawn in `pixels` by Noto Sans Mono CJK JP, which has both glyphs.
bool looksLikeABackslash(const QImage& drawn, int pixels);

} // namespace merivand::test
