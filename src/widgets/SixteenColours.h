#pragma once

#include <QColor>

namespace merivand {

// The sixteen colours the program's pictures are drawn in (the standard
// 16-colour display palette), so every picture stays a 16-colour image.
namespace colours16 {
inline const QColor black{0, 0, 0};
inline const QColor darkRed{128, 0, 0};
inline const QColor darkGreen{0, 128, 0};
inline const QColor darkYellow{128, 128, 0};
inline const QColor darkBlue{0, 0, 128};
inline const QColor darkMagenta{128, 0, 128};
inline const QColor darkCyan{0, 128, 128};
inline const QColor lightGray{192, 192, 192};
inline const QColor darkGray{128, 128, 128};
inline const QColor red{255, 0, 0};
inline const QColor green{0, 255, 0};
inline const QColor yellow{255, 255, 0};
inline const QColor blue{0, 0, 255};
inline const QColor magenta{255, 0, 255};
inline const QColor cyan{0, 255, 255};
inline const QColor white{255, 255, 255};

inline bool isOneOfThem(QRgb rgb)
{
    for (const QColor* c : {&black, &darkRed, &darkGreen, &darkYellow, &darkBlue, &darkMagenta, &darkCyan,
                            &lightGray, &darkGray, &red, &green, &yellow, &blue, &magenta, &cyan, &white}) {
        if (c->rgb() == (rgb | 0xFF000000u))
            return true;
    }
    return false;
}
} // namespace colours16

} // namespace merivand
