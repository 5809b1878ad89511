#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

namespace merivand::test {

// The viewport of `view` as the screen shows it, once the events waiting
// (a repaint among them) are handled.
inline QImage shownViewport(QAbstractItemView& view)
{
    QCoreApplication::processEvents();
    const QPoint at = view.viewport()->mapTo(view.window(), QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(view.window()->winId(), at.x(), at.y(), view.viewport()->width(), view.viewport()->height())
        .toImage();
}

} // namespace merivand::test
