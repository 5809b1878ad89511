#pragma once

#include <QAbstractListModel>
#include <QString>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace merivand {

class LineSource;

// The entries of a LineList: byte lines in the program's code page, held
// compactly in large chunks and decoded to display text only when a row is
// drawn.  Entries are added in bulk: append() stores the bytes at once, and
// the view learns of every entry added since the last announcement in one
// insertion (announcePending(), also queued to run after the current
// handler), so a million appends cost a million copies, not a million
// layout passes.
//
// Lines of a LineSource (a file of any size) follow the entries held: the
// model holds none of them, only a few read lately, and reads a line from
// the source when it is drawn.  Of a line longer than kHeldEntryBytes the
// list draws the bytes in view only (entryBytes()); entry() gives its first
// kHeldEntryBytes bytes.
class LineListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // What a row shows before its entry's text, each in a column of its
    // own: a file and a line number (the result list's hits).
    struct RowColumns {
        struct Row {
            std::uint32_t file = 0; // index into files
            std::int64_t line = 0;
        };
        std::vector<QString> files;
        std::vector<Row> rows; // one per entry; an entry past them shows none
    };
    // The roles of a row's parts beside its whole text (Qt::DisplayRole).
    enum Role { FileRole = Qt::UserRole + 1, LineRole, TextRole };

    // Large enough for millions of lines.
    static constexpr int kDefaultCapacity = 16'777'216;
    // Lines of a source cost no memory here: as many as rows can be counted.
    static constexpr int kDefaultSourceCapacity = INT_MAX - 1;
    static constexpr std::size_t kHeldEntryBytes = std::size_t(8) << 20;

    explicit LineListModel(QObject* parent = nullptr);
    ~LineListModel() override;

    int capacity() const { return capacity_; }
    // Entries already held stay; only further appends are refused.
    void setCapacity(int capacity) { capacity_ = capacity; }
    // How many entries there may be with a source's lines among them.
    int sourceCapacity() const { return sourceCapacity_; }
    void setSourceCapacity(int capacity) { sourceCapacity_ = capacity; }

    // Stores `text` up to its first 0x00 byte as the new last entry.  A full
    // list (or a host out of memory) raises EOutOfResources.
    void append(std::string_view text);
    void clear();

    // Lists the lines of `lines` after the entries there: those found by now
    // at once, later ones by takeLines(), as long as it answers true.
    bool showLines(std::shared_ptr<const LineSource> lines);
    // Lists the lines the source has found since, up to the source
    // capacity, and tells the view of them.  Raises EOutOfResources once,
    // when the source has more lines than fit; whatever the source met
    // while reading once its lines are complete.  True while more may come.
    // A line listed before its end was read is told to the view as changed
    // once its end has been read.
    bool takeLines();

    bool hasSource() const { return source_ != nullptr; }
    // Every entry stored, announced or not.
    int entryCount() const { return static_cast<int>(entries_.size()) + sourceLines_; }
    // The bytes of an entry (of a source's line, up to kHeldEntryBytes of
    // them), valid until the next call.
    std::string_view entry(int index) const;
    // The bytes of an entry, however long, and `count` of them from `from`.
    std::uint64_t entryLength(int index) const;
    std::string entryBytes(int index, std::uint64_t from, std::size_t count) const;
    // The entry with the most bytes (the first of them), or -1 while there
    // is none: the list measures it for its width.
    int longestEntry() const;

    // Rows with tab stops every 8 columns instead of a mark for each TAB.
    void setTabStops(bool on);
    bool tabStops() const { return tabStops_; }
    // Shows `columns` before the entries' texts (null: none).
    void setRowColumns(std::shared_ptr<const RowColumns> columns);
    // The whole row of an entry as drawn: its columns, then its text.
    QString rowText(int index) const;
    // The text part of it alone.
    QString entryRowText(int index) const;

    // Tells the view of the entries appended since the last announcement.
    void announcePending();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Entry {
        std::uint32_t chunk;
        std::uint32_t offset;
        std::uint32_t length;
    };
    static constexpr std::size_t kChunkSize = 1 << 20;

    char* reserve(std::size_t length);
    // The rows show other text now: the same rows, the selection kept.
    void rowsRedrawn();
    void forgetRowRead(int index);

    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t lastChunkFill_ = 0; // bytes used in chunks_.back()
    std::size_t lastChunkSize_ = 0; // size of chunks_.back()
    std::vector<Entry> entries_;
    int longest_ = -1;              // index of the first entry of the most bytes
    int announced_ = 0;             // entries the view knows of: rowCount()
    bool announcementQueued_ = false;
    int capacity_ = kDefaultCapacity;
    bool tabStops_ = false;
    std::shared_ptr<const RowColumns> columns_;
    int fileColumns_ = 0; // the widest file and line number, in columns
    int lineColumns_ = 0;

    // The lines of a source, listed after the entries held.
    std::shared_ptr<const LineSource> source_;
    int sourceLines_ = 0;         // of its lines, those listed
    int openEntry_ = -1;          // the entry of a line listed before its end was read
    bool sourceRefused_ = false;  // its lines passed the capacity
    int sourceCapacity_ = kDefaultSourceCapacity;
    // The lines read lately, by entry index, up to kRowsReadBytes bytes.
    static constexpr std::size_t kRowsReadBytes = std::size_t(32) << 20;
    mutable std::unordered_map<int, std::string> rowsRead_;
    mutable std::size_t rowsReadBytes_ = 0;
    // The lengths of lines asked for lately, by entry index.
    static constexpr std::size_t kLengthsReadKept = 1 << 16;
    mutable std::unordered_map<int, std::uint64_t> lengthsRead_;
};

} // namespace merivand
