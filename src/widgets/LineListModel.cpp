/*
 * Feeds a Qt list view with rows from two places: byte entries copied into chunks, and after them
 * the lines of an optional source, read on demand. An index below entries_.size() means a held
 * entry; a higher one, less that size, is the source's line number. New rows count in entryCount()
 * first and reach the view through announcePending(), which moves announced_, the number
 * rowCount() and data() go by. Entries must be appended before showLines(), and takeLines() is
 * then called again while it returns true.
 */
#include "widgets/DisplayText.h"
#include "widgets/LineListModel.h"

#include "platform/Errors.h"
#include "platform/LineSource.h"

#include <QMetaObject>

#include <algorithm>
#include <cstring>
#include <new>

namespace merivand {

LineListModel::LineListModel(QObject* parent) : QAbstractListModel(parent) {}

LineListModel::~LineListModel() = default;

char* LineListModel::reserve(std::size_t length)
{
    // An entry is never split over two chunks: when the rest of the last one is too short, that
    // rest stays unused and a new chunk begins. A text longer than kChunkSize gets a chunk of
    // exactly its own size. Chunks never grow or move, so pointers into them hold until clear().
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
    // Entries held come before a source's lines.
    if (source_)
        throw EOutOfResources();
    if (entryCount() >= capacity_)
        throw EOutOfResources();

    // The entry is handed over as a NUL-terminated text: it ends at the
    // first 0x00 byte.
    const std::size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);

    // If push_back() fails after reserve(), the bytes taken stay unused and no entry refers to
    // them; later offsets still come out right, being worked out from lastChunkFill_.
    try {
        char* place = reserve(text.size());
        std::memcpy(place, text.data(), text.size());
        entries_.push_back({static_cast<std::uint32_t>(chunks_.size() - 1),
                            static_cast<std::uint32_t>(lastChunkFill_ - text.size()),
                            static_cast<std::uint32_t>(text.size())});
    } catch (const std::bad_alloc&) {
        throw EOutOfResources();
    }

    // Only a strictly longer text takes over, so the first of equals stays.
    if (longest_ < 0 || text.size() > entries_[static_cast<std::size_t>(longest_)].length)
        longest_ = entryCount() - 1;

    if (!announcementQueued_) {
        announcementQueued_ = true;
        QMetaObject::invokeMethod(this, &LineListModel::announcePending, Qt::QueuedConnection);
    }
}

// announcementQueued_ is left as it is: a call still queued finds nothing to announce, or
// announces what was appended after the reset.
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
    source_.reset();
    sourceLines_ = 0;
    openEntry_ = -1;
    sourceRefused_ = false;
    rowsRead_.clear();
    rowsReadBytes_ = 0;
    lengthsRead_.clear();
    endResetModel();
}

bool LineListModel::showLines(std::shared_ptr<const LineSource> lines)
{
    announcePending();
    source_ = std::move(lines);
    sourceLines_ = 0;
    openEntry_ = -1;
    sourceRefused_ = false;
    return takeLines();
}

bool LineListModel::takeLines()
{
    if (!source_ || sourceRefused_)
        return false;
    const bool complete = source_->complete(); // before the count: no line found after it is missed
    const std::int64_t found = source_->lineCount();
    // With 3 entries held and a source capacity of 10, room is 7: of 9 lines found, 7 are listed
    // and announced before the throw, and sourceRefused_ makes later calls return false.
    const std::int64_t room = std::max(0, sourceCapacity_ - static_cast<int>(entries_.size()));
    sourceLines_ = static_cast<int>(std::min(found, room));
    const int held = static_cast<int>(entries_.size());
    // The line may have been cached while unfinished, so its text and length are dropped before
    // the view is told to ask again.
    if (openEntry_ >= 0 && source_->lineEnded(openEntry_ - held)) {
        forgetRowRead(openEntry_);
        const QModelIndex ended = index(openEntry_, 0);
        openEntry_ = -1;
        emit dataChanged(ended, ended);
    }
    if (sourceLines_ > 0 && !source_->lineEnded(sourceLines_ - 1))
        openEntry_ = held + sourceLines_ - 1;
    announcePending();
    if (found > room) {
        sourceRefused_ = true;
        throw EOutOfResources();
    }
    // Rethrown only after the announcement, so the lines found before a failure stay listed.
    if (complete)
        source_->rethrowFailure();
    return !complete;
}

std::string_view LineListModel::entry(int index) const
{
    const auto held = static_cast<std::size_t>(index);
    // An index past the last entry comes this way too, and at() throws std::out_of_range.
    if (held < entries_.size() || !source_ || index >= entryCount()) {
        const Entry& e = entries_.at(held);
        return {chunks_[e.chunk].get() + e.offset, e.length};
    }
    if (const auto read = rowsRead_.find(index); read != rowsRead_.end())
        return read->second;
    std::string bytes = entryBytes(index, 0, kHeldEntryBytes);
    // The cache is emptied as a whole, which ends the life of every view handed out from it, so a
    // caller must finish with one line before asking for another.
    if (rowsReadBytes_ + bytes.size() > kRowsReadBytes) {
        rowsRead_.clear();
        rowsReadBytes_ = 0;
    }
    rowsReadBytes_ += bytes.size();
    return rowsRead_.emplace(index, std::move(bytes)).first->second;
}

void LineListModel::forgetRowRead(int index)
{
    if (const auto read = rowsRead_.find(index); read != rowsRead_.end()) {
        rowsReadBytes_ -= read->second.size();
        rowsRead_.erase(read);
    }
    lengthsRead_.erase(index);
}

std::uint64_t LineListModel::entryLength(int index) const
{
    if (static_cast<std::size_t>(index) < entries_.size() || !source_)
        return entry(index).size();
    if (const auto known = lengthsRead_.find(index); known != lengthsRead_.end())
        return known->second;
    if (lengthsRead_.size() >= kLengthsReadKept)
        lengthsRead_.clear();
    const std::uint64_t length = source_->lineLength(index - static_cast<int>(entries_.size()));
    lengthsRead_.emplace(index, length);
    return length;
}

std::string LineListModel::entryBytes(int index, std::uint64_t from, std::size_t count) const
{
    if (static_cast<std::size_t>(index) < entries_.size() || !source_) {
        const std::string_view held = entry(index);
        return from >= held.size() ? std::string() : std::string(held.substr(static_cast<std::size_t>(from), count));
    }
    return source_->lineBytes(index - static_cast<int>(entries_.size()), from, count);
}

int LineListModel::longestEntry() const
{
    if (!source_ || sourceLines_ == 0)
        return longest_;
    const std::int64_t line = source_->longestLine();
    if (line < 0 || line >= sourceLines_)
        return longest_;
    const int index = static_cast<int>(entries_.size() + line);
    // On equal lengths the held entry wins, as it comes first in the list.
    if (longest_ >= 0 && entries_[static_cast<std::size_t>(longest_)].length >= entryLength(index))
        return longest_;
    return index;
}

// In step with the entries held, the view learns of a source's lines as
// they are listed.
void LineListModel::announcePending()
{
    // Cleared before the early return, so that the next append can queue a call again.
    announcementQueued_ = false;
    const int stored = entryCount();
    if (stored <= announced_)
        return;
    // With 5 announced and 8 stored, rows 5 to 7 are inserted.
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
        // The widths are measured once here over all files and rows, so drawing a row needs no
        // pass over the others.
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
    // Entries stored but not yet announced are no rows to the view, so they give nothing.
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
