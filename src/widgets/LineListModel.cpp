#include "widgets/DisplayText.h"
#include "widgets/LineListModel.h"

#include "platform/Errors.h"

#include <QMetaObject>

#include <algorithm>
#include <cstring>
#include <new>

namespace merivand {

LineListModel::LineListModel(QObject* parent) : QAbstractListModel(parent) {}

LineListModel::~LineListModel() = default;

char* LineListModel::reserve(std::size_t length)
{
    if (chunks_.empty() || lastChunkSize_ - lastChunkFill_ < length) {
        const std::size_t size = std::max(kChunkSize, length);
        chunks_.push_back(std::make_unique<char[]>(size));
        lastChunkSize_ = size;
        lastChunkFill_ = 0;
    }
    char* place = chunks_.back().get() + lastChunkFill_;
    lastChunkFill_ += length;
    return place;
}

void LineListModel::append(std::string_view text)
{
    if (entryCount() >= capacity_)
        throw EOutOfResources();

    // The entry is handed over as a NUL-terminated text: it ends at the
    // first 0x00 byte.
    const std::size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);

    try {
        char* place = reserve(text.size());
        std::memcpy(place, text.data(), text.size());
        entries_.push_back({static_cast<std::uint32_t>(chunks_.size() - 1),
                            static_cast<std::uint32_t>(lastChunkFill_ - text.size()),
                            static_cast<std::uint32_t>(text.size())});
    } catch (const std::bad_alloc&) {
        throw EOutOfResources();
    }

    if (longest_ < 0 || text.size() > entries_[static_cast<std::size_t>(longest_)].length)
        longest_ = entryCount() - 1;

    if (!announcementQueued_) {
        announcementQueued_ = true;
        QMetaObject::invokeMethod(this, &LineListModel::announcePending, Qt::QueuedConnection);
    }
}

void LineListModel::clear()
{
    beginResetModel();
    chunks_.clear();
    lastChunkFill_ = 0;
    lastChunkSize_ = 0;
    entries_.clear();
    entries_.shrink_to_fit();
    longest_ = -1;
    announced_ = 0;
    columns_.reset(); // the columns belong to the entries
    fileColumns_ = 0;
    lineColumns_ = 0;
    endResetModel();
}

std::string_view LineListModel::entry(int index) const
{
    const Entry& e = entries_.at(static_cast<std::size_t>(index));
    return {chunks_[e.chunk].get() + e.offset, e.length};
}

void LineListModel::announcePending()
{
    announcementQueued_ = false;
    const int stored = entryCount();
    if (stored <= announced_)
        return;
    beginInsertRows(QModelIndex(), announced_, stored - 1);
    announced_ = stored;
    endInsertRows();
}

int LineListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : announced_;
}

void LineListModel::rowsRedrawn()
{
    if (announced_ > 0)
        emit dataChanged(index(0, 0), index(announced_ - 1, 0));
}

void LineListModel::setTabStops(bool on)
{
    tabStops_ = on;
    rowsRedrawn();
}

void LineListModel::setRowColumns(std::shared_ptr<const RowColumns> columns)
{
    columns_ = std::move(columns);
    fileColumns_ = 0;
    lineColumns_ = 0;
    if (columns_) {
        for (const QString& file : columns_->files)
            fileColumns_ = std::max(fileColumns_, displayColumns(file));
        for (const RowColumns::Row& row : columns_->rows)
            lineColumns_ = std::max(lineColumns_, static_cast<int>(QString::number(row.line).size()));
    }
    rowsRedrawn();
}

QString LineListModel::entryRowText(int index) const
{
    return tabStops_ ? tabbedRowText(entry(index)) : listRowText(entry(index));
}

QString LineListModel::rowText(int index) const
{
    if (!columns_)
        return entryRowText(index);
    // The file left-aligned, the line number right-aligned, two spaces
    // after each: in a fixed-width font every column starts at one place.
    QString file, line;
    if (static_cast<std::size_t>(index) < columns_->rows.size()) {
        const RowColumns::Row& row = columns_->rows[static_cast<std::size_t>(index)];
        file = columns_->files.at(row.file);
        line = QString::number(row.line);
    }
    return file + QString(fileColumns_ - displayColumns(file) + 2, QLatin1Char(' ')) +
           QString(lineColumns_ - line.size(), QLatin1Char(' ')) + line + QStringLiteral("  ") + entryRowText(index);
}

QVariant LineListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= announced_)
        return {};
    const std::size_t row = static_cast<std::size_t>(index.row());
    const bool hasColumns = columns_ && row < columns_->rows.size();
    switch (role) {
    case Qt::DisplayRole:
        return rowText(index.row());
    case TextRole:
        return entryRowText(index.row());
    case FileRole:
        return hasColumns ? QVariant(columns_->files.at(columns_->rows[row].file)) : QVariant();
    case LineRole:
        return hasColumns ? QVariant(static_cast<qlonglong>(columns_->rows[row].line)) : QVariant();
    default:
        return {};
    }
}

} // namespace merivand
