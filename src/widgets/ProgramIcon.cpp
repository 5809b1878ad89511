/*
 * Paints the icon in memory with whole-pixel shapes, each drawn over the ones before it, and
 * programIcon() wraps that same image for use as a window's icon.
 */
#include "widgets/ProgramIcon.h"

#include "widgets/SixteenColours.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace merivand {

QImage programIconImage()
{
    using namespace colours16;
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Smoothed edges would blend neighbouring colours into ones outside the sixteen.
    p.setRenderHint(QPainter::Antialiasing, false);

    // The page, its corner folded down.
    const QPolygon page({{4, 1}, {19, 1}, {25, 7}, {25, 30}, {4, 30}});
    p.setPen(black);
    p.setBrush(white);
    p.drawPolygon(page);
    p.setBrush(lightGray);
    p.drawPolygon(QPolygon({{19, 1}, {19, 7}, {25, 7}}));

    // Lines of text.
    p.setPen(darkBlue);
    // The line at y = 6 stops at x = 16, short of the fold that starts at x = 19; the five below
    // it run to 22.
    for (int y = 6; y <= 26; y += 4)
        p.drawLine(7, y, y < 10 ? 16 : 22, y);

    // The magnifying glass over the lower right of the page.
    p.setPen(QPen(darkYellow, 3, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(23, 23, 29, 29);
    p.setPen(QPen(black, 2));
    p.setBrush(cyan);
    p.drawEllipse(QRect(11, 11, 13, 13));
    p.setPen(white);
    p.drawLine(14, 15, 15, 14);
    p.end();
    return image;
}

QIcon programIcon()
{
    return QIcon(QPixmap::fromImage(programIconImage()));
}

} // namespace merivand
