/*
 * Holds the hits in the order found and presents them as table rows, with their matches converted
 * from byte spans to character ranges. Batches are appended at the end, which also keeps the count
 * of files up to date. The sort model compares the stored hits themselves rather than their
 * display values.
 */
#include "desktop/HitTableModel.h"

#include "widgets/DisplayText.h"

#include <QPoint>

#include <string_view>
#include <tuple>

namespace merivand {

namespace {

// The display characters that the first `bytes` bytes of `text` make:
// the tabs of a prefix reach the same stops as in the whole row.
qsizetype charactersOf(std::string_view text, std::size_t bytes)
{
    // An offset past the end counts the whole text: for 5 bytes and an offset of 9, the prefix is
    // all 5.
    return tabbedRowText(text.substr(0, std::min(bytes, text.size()))).size();
}

} // namespace

QString hitRowText(const ListedHit& hit)
{
    return tabbedRowText(hit.text);
}

std::vector<std::pair<qsizetype, qsizetype>> hitMarkedRanges(const ListedHit& hit)
{
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (const ListedHit::Span& span : hit.spans) {
        const qsizetype first = charactersOf(hit.text, span.begin);
        const qsizetype last = charactersOf(hit.text, span.end);
        // An empty match, or one that shows as no character, gets no range, so a hit can have
        // fewer ranges than spans.
        if (last > first)
            ranges.emplace_back(first, last - first);
    }
    return ranges;
}

void HitTableModel::clear()
{
    beginResetModel();
    hits_.clear();
    fileCount_ = 0;
    endResetModel();
}

void HitTableModel::append(std::vector<ListedHit> hits)
{
    // An empty batch would put the last row before the first, which beginInsertRows does not
    // accept. With 10 rows held, 3 new hits are announced as rows 10 to 12.
    if (hits.empty())
        return;
    const int first = static_cast<int>(hits_.size());
    beginInsertRows({}, first, first + static_cast<int>(hits.size()) - 1);
    for (ListedHit& hit : hits) {
        // A file counts when its path differs from the hit just before, even across batches. Paths
        // A, A, B give 2; A, B, A would give 3, so a file's hits must arrive together.
        if (hits_.empty() || hits_.back().path != hit.path)
            ++fileCount_;
        hits_.push_back(std::move(hit));
    }
    endInsertRows();
}

int HitTableModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

int HitTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HitTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ListedHit& hit = hits_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == FileColumn)
            return displayText(hit.file);
        if (index.column() == LineColumn)
            return QVariant::fromValue<qlonglong>(hit.line);
        return hitRowText(hit);
    case Qt::ToolTipRole:
        return index.column() == FileColumn ? displayText(hit.path) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == LineColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case SortRole:
        return index.row();
    case MarkedRangesRole: {
        // Each pair travels as a QPoint, x the first character and y the length, since a variant
        // list needs a type it can hold.
        QVariantList ranges;
        for (const auto& [first, length] : hitMarkedRanges(hit))
            ranges.push_back(QPoint(static_cast<int>(first), static_cast<int>(length)));
        return ranges;
    }
    default:
        return {};
    }
}

QVariant HitTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case FileColumn:
        return QStringLiteral("ファイル");
    case LineColumn:
        return QStringLiteral("行");
    default:
        return QStringLiteral("テキスト");
    }
}

bool HitSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // The indexes come from the source model, so their rows address its hits directly. The cast
    // requires that source to be a HitTableModel.
    const auto& hits = static_cast<const HitTableModel*>(sourceModel())->hits();
    const ListedHit& a = hits[static_cast<std::size_t>(left.row())];
    const ListedHit& b = hits[static_cast<std::size_t>(right.row())];
    switch (left.column()) {
    case HitTableModel::FileColumn:
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    case HitTableModel::LineColumn:
        return std::tie(a.line, a.file) < std::tie(b.line, b.file);
    default:
        return std::tie(a.text, a.file, a.line) < std::tie(b.text, b.file, b.line);
    }
}

} // namespace merivand
