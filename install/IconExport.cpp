// Writes the program's icon for the desktop's icon theme: the 32 x 32
// picture at the usual sizes as PNG files and, for any larger size, as an
// SVG of its pixels, which stays sharp at every scale.
//
//   merivand-icons DIRECTORY
//
// writes DIRECTORY/NxN/apps/merivand.png and DIRECTORY/scalable/apps/merivand.svg.
#include "widgets/ProgramIcon.h"

#include <QDir>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Whole multiples of the picture keep its pixels square and sharp; other
// sizes are smoothed.
QImage iconAt(const QImage& icon, int size)
{
    const Qt::TransformationMode mode =
        size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    return icon.scaled(size, size, Qt::IgnoreAspectRatio, mode);
}

// One rectangle per run of equal pixels in a row; transparent pixels are
// left out.
QString pixelSvg(const QImage& icon)
{
    QString svg;
    QTextStream out(&svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 "
        << icon.width() << ' ' << icon.height() << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width();) {
            const QRgb pixel = icon.pixel(x, y);
            int end = x + 1;
            while (end < icon.width() && icon.pixel(end, y) == pixel)
                ++end;
            if (qAlpha(pixel) != 0)
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\"" << QColor(pixel).name() << "\"/>\n";
            x = end;
        }
    }
    out << "</svg>\n";
    return svg;
}

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 && file.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const QImage icon = merivand::programIconImage();
    for (int size : kSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(directory).arg(size);
        if (!QDir().mkpath(folder) || !iconAt(icon, size).save(folder + "/merivand.png", "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(folder));
            return 1;
        }
    }
    const QString scalable = directory + "/scalable/apps";
    if (!QDir().mkpath(scalable) || !writeText(scalable + "/merivand.svg", pixelSvg(icon))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(scalable));
        return 1;
    }
    return 0;
}
