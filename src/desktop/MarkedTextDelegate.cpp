/*
 * Draws table cells in which parts of the text are marked. paint lets the style draw the cell
 * without its text and then draws the text itself through a QTextLayout, which can give single
 * ranges their own colours. markFormats turns the model's ranges into those formats.
 */
#include "desktop/MarkedTextDelegate.h"

#include "desktop/HitTableModel.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace merivand {

namespace {

QList<QTextLayout::FormatRange> markFormats(const QModelIndex& index, const QStyleOptionViewItem& option)
{
    // Dark text on yellow, a deeper yellow on a selected row.
    QTextCharFormat mark;
    mark.setForeground(QColor(0, 0, 0));
    mark.setBackground(option.state & QStyle::State_Selected ? QColor(255, 190, 0) : QColor(255, 235, 110));
    QList<QTextLayout::FormatRange> formats;
    for (const QVariant& range : index.data(HitTableModel::MarkedRangesRole).toList()) {
        // x is the start and y the length: (4, 3) marks characters 4 to 6.
        const QPoint r = range.toPoint();
        formats.push_back({r.x(), r.y(), mark});
    }
    return formats;
}

} // namespace

void MarkedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // Emptied before the style draws, or the text would appear twice.
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget).adjusted(2, 0, -2, 0);
    QTextLayout layout(text, cell.font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(wrap);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    const qreal top = area.top() + (area.height() - line.height()) / 2;
    painter->save();
    // The line does not wrap and may be wider than the cell; without the clip it would run into
    // the next one.
    painter->setClipRect(area);
    painter->setPen(cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(area.left(), top), markFormats(index, cell));
    painter->restore();
}

} // namespace merivand
