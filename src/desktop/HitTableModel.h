#pragma once

#include "desktop/ListedHit.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <vector>

namespace merivand {

// The hits of the desktop window as a table: file (relative to the folder
// searched), line, text.  Hits are appended as the run finds them.  The
// text column's MarkedRangesRole gives the matches as (first character,
// length) pairs of its display text.
class HitTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { FileColumn, LineColumn, TextColumn, ColumnCount };
    static constexpr int MarkedRangesRole = Qt::UserRole + 1;
    static constexpr int SortRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    void clear();
    void append(std::vector<ListedHit> hits);
    const std::vector<ListedHit>& hits() const { return hits_; }
    std::size_t fileCount() const { return fileCount_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ListedHit> hits_;
    std::size_t fileCount_ = 0; // files with hits: a run hands each file's hits together
};

// The table sorted by file (then line) or by line (then file); unsorted,
// the hits in the order found.
class HitSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// The display text of a hit's line and where its matches fall in it, as
// (first character, length) pairs: each byte span's characters.  Tabs
// reach stops every 8 columns, other control characters show as marks
// (tabbedRowText).
QString hitRowText(const ListedHit& hit);
std::vector<std::pair<qsizetype, qsizetype>> hitMarkedRanges(const ListedHit& hit);

} // namespace merivand
