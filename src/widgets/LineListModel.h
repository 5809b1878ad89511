#pragma once

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace merivand {

// The entries of a LineList: byte lines in the program's code page, held
// compactly in large chunks and decoded to display text only when a row is
// drawn.  Entries are added in bulk: append() stores the bytes at once, and
// the view learns of every entry added since the last announcement in one
// insertion (announcePending(), also queued to run after the current
// handler), so a million appends cost a million copies, not a million
// layout passes.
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

    explicit LineListModel(QObject* parent = nullptr);
    ~LineListModel() override;

    int capacity() const { return capacity_; }
    // Entries already held stay; only further appends are refused.
    void setCapacity(int capacity) { capacity_ = capacity; }

    // Stores `text` up to its first 0x00 byte as the new last entry.  A full
    // list (or a host out of memory) raises EOutOfResources.
    void append(std::string_view text);
    void clear();

    // Every entry stored, announced or not.
    int entryCount() const { return static_cast<int>(entries_.size()); }
    std::string_view entry(int index) const;
    // The entry with the most bytes (the first of them), or -1 while there
    // is none: the list measures it for its width.
    int longestEntry() const { return longest_; }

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
};

} // namespace merivand
