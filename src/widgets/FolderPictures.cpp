/*
 * Paints a folder onto a transparent 16 x 16 image, with one outline for closed folders and one
 * for open ones. Open and Current differ only in the colour passed for the inside.
 */
#include "widgets/FolderPictures.h"

#include "widgets/SixteenColours.h"

#include <QPainter>
#include <QPolygon>

namespace merivand {

namespace {

void drawClosedFolder(QPainter& p)
{
    using namespace colours16;
    p.setPen(black);
    p.setBrush(darkYellow);
    p.drawPolygon(QPolygon({{1, 3}, {6, 3}, {7, 4}, {14, 4}, {14, 13}, {1, 13}}));
    p.setBrush(yellow);
    // The outline reaches one pixel past the size given: x from 1 to 14, y from 5 to 13, flush
    // with the polygon's right and bottom edges.
    p.drawRect(1, 5, 13, 8);
}

void drawOpenFolder(QPainter& p, const QColor& inside)
{
    using namespace colours16;
    p.setPen(black);
    p.setBrush(darkYellow);
    p.drawPolygon(QPolygon({{1, 3}, {6, 3}, {7, 4}, {13, 4}, {13, 13}, {1, 13}}));
    p.setBrush(inside);
    p.drawRect(2, 5, 10, 3);
    // The front flap, tilted open.
    p.setBrush(yellow);
    p.drawPolygon(QPolygon({{1, 13}, {4, 8}, {15, 8}, {12, 13}}));
}

} // namespace

QImage folderImage(FolderKind kind)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (kind) {
    case FolderKind::Open:
        drawOpenFolder(p, colours16::white);
        break;
    case FolderKind::Current:
        drawOpenFolder(p, colours16::blue);
        break;
    case FolderKind::Closed:
        drawClosedFolder(p);
        break;
    }
    // Ends the painting before the image is returned; the painter's destructor would run only
    // after the return statement.
    p.end();
    return image;
}

QPixmap folderPicture(FolderKind kind)
{
    return QPixmap::fromImage(folderImage(kind));
}

} // namespace merivand
