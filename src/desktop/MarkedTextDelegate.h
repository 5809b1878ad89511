#pragma once

#include <QStyledItemDelegate>

namespace merivand {

// Draws a cell's text with the ranges its model gives in
// HitTableModel::MarkedRangesRole marked (the selection's colours
// inverted there), on one line, cut at the cell's right edge.
class MarkedTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace merivand
