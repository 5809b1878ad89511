#pragma once

#include "platform/ListControl.h"
#include "platform/Seam.h"
#include "widgets/DisplayText.h"
#include "widgets/LineListModel.h"

#include <QAbstractItemView>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace merivand {

class WideRow;

// The list box of long byte lines: a view over a model of
// byte lines, every row the same height (entry height 18 unless set), at
// most one entry selected, entries in the order added.  Its layout is
// arithmetic, row i at i times the entry height, so that it holds nothing
// per row: the vertical bar runs over rows, the top row in view being its
// value, and the horizontal bar over pixels of the rows.  An entry is drawn
// as one row holding all its bytes, control bytes as visible marks, never
// elided.  The rows are as wide as the widest entry: the entry of the most
// bytes, measured, or any entry drawn wider than that once it is drawn;
// past the view's width a horizontal scroll bar reaches every byte, and
// Left and Right scroll the rows sideways.  The selected entry, once wholly
// in view, stays so while the scroll bars come and go (a row drawn wider
// than the rows brings the horizontal bar late, under the bottom row).
//
// An entry of more than kWideEntryBytes bytes is measured once, in chunks,
// and only the part of it in view is drawn, so that a line of megabytes
// costs what a screenful of it does.  Rows wider than kScrollLimit pixels
// are kept out of the layout's and the text engine's pixel arithmetic
// (positions lose exactness past about 2^24 pixels, a text's measured advance
// overflows from 2^25): the rows are laid out kScrollLimit wide, and the
// horizontal bar runs over as many steps, spread evenly over the rows'
// true width, so its right end shows the last byte and a page of it is
// still the view's width.
//
// The lines of a LineSource (showLines()) are listed as the source finds
// them: those found by then at once, later ones every kTakeLinesInterval
// milliseconds; an entry selected past them is selected once its line
// comes, unless another has been selected by then.  A line longer than
// LineListModel::kHeldEntryBytes is never read whole: its row is as wide as
// its bytes at the font's average character width, and only the bytes in
// view are read and drawn, each slice from where its first byte falls.
class LineList : public QAbstractItemView, public ListControl {
    Q_OBJECT

public:
    static constexpr int kDefaultEntryHeight = 18;
    static constexpr int kWideEntryBytes = 2048;
    static constexpr int kScrollLimit = 1 << 22;
    static constexpr int kTakeLinesInterval = 100;

    explicit LineList(QWidget* parent = nullptr);
    ~LineList() override;

    // ListControl
    void clear() override;
    void add(std::string_view text) override;
    int count() const override;
    int selectedIndex() const override;
    void select(int index) override;
    void showLines(std::shared_ptr<const LineSource> lines) override;
    // True while lines of a source may still come.
    bool linesComing() const { return linesTimer_->isActive(); }

    // The bytes of an entry as stored (up to the first 0x00 of the text added).
    std::string_view entryText(int index) const;
    // The number of entries the list can hold; past it add() raises
    // EOutOfResources.
    int capacity() const;
    void setCapacity(int capacity);
    // The capacity that lists created from now on start with (a window's
    // list is filled while the window is created, before anyone could set
    // it): LineListModel::kDefaultCapacity unless a ScopedListCapacity
    // changed it.  A source's lines have kDefaultSourceCapacity, unless a
    // ScopedListCapacity changed it for both.
    static int capacityOfNewLists();
    int entryHeight() const { return entryHeight_; }
    void setEntryHeight(int height);

    // The width of every row: the widest entry known, with its margins.
    qint64 rowWidth() const;
    // The row of entry `index` was drawn with this text: the rows widen to
    // hold it.  The text is measured the first time the row is drawn only.
    void rowDrawn(int index, const QString& rowText);
    void rowDrawn(const WideRow& row);
    // The rows' width as laid out and scrolled: rowWidth() up to kScrollLimit.
    int scrollWidth() const;
    // How far the rows are scrolled sideways, in pixels of the rows.
    qint64 textOffset() const;
    // The space between a row's edge and its text.
    int textMargin() const;
    // The measured text of an entry of more than kWideEntryBytes bytes,
    // kept while the list draws it; null for a shorter entry.
    std::shared_ptr<const WideRow> wideRow(int index) const;
    // An entry too long to read whole (see above), and how it is laid out.
    bool isHugeRow(int index) const;
    double hugeRowAdvance() const;
    std::string entryBytes(int index, std::uint64_t from, std::size_t count) const;
    // Memory ran out while a row was drawn: shown once, after the paint.
    void reportPaintFailure();

    // Ways of showing the rows; all off, an entry shows as stored, every
    // control byte a mark.  Tab stops every 8 columns instead of TAB marks.
    void setTabStops(bool on);
    // Columns before the entries' texts (null: none).
    void setRowColumns(std::shared_ptr<const LineListModel::RowColumns> columns);
    // The entries numbered (the first 1) in a margin left of the rows,
    // which stays while the rows scroll sideways.
    void setLineNumbers(bool on);
    bool lineNumbers() const { return lineNumberMargin_ != nullptr; }
    QWidget* lineNumberMargin() const { return lineNumberMargin_; }
    // Every occurrence of `text` in a row drawn is marked (ASCII letters in
    // either case without `matchCase`); empty: nothing is.
    void setMarkedText(const QString& text, bool matchCase);
    const QString& markedText() const { return markedText_; }
    bool marksMatchCase() const { return marksMatchCase_; }
    // The byte ranges of an entry's bytes to mark, given by `marks` for
    // each row drawn (null: none), in place of the marked text.
    using EntryMarks = std::function<ByteRanges(std::string_view entry)>;
    void setEntryMarks(EntryMarks marks);
    // Where a row's text (as the list shows it, columns and all) is marked,
    // as (first character, length) pairs.
    std::vector<std::pair<qsizetype, qsizetype>> rowMarks(int index, const QString& rowText) const;
    LineListModel* lineModel() const { return model_; }

    // Shows at once the entries added so far (they show anyway once the
    // current handler has returned to the event loop).
    void showPendingEntries();

    // QAbstractItemView
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // Typing looks for an entry that starts with the text typed, among
    // entries held only: a source's lines would all be read again.
    void keyboardSearch(const QString& search) override;

signals:
    // A double click anywhere in the list (the first click of it has
    // already selected the entry under the pointer, if any).
    void listDoubleClicked();
    // The copy keys (Ctrl+C) were pressed in the list; while nothing is
    // connected, the keys copy the current row's text instead.
    void copyRequested();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    // A row whose entry has changed (a line read to its end) is measured
    // and drawn again.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    // The one selected entry stays selected: Ctrl+click and Ctrl+Space
    // select the entry as a plain click or Space does, never deselect it.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    // The width a row adds to its text's: both margins and a pixel to spare.
    int rowMargins() const;
    int textWidth(const QString& rowText) const;
    qint64 wideRowWidth(const WideRow& row) const;
    void widenRows(qint64 width);
    // Pixels of the rows per step of the horizontal bar.
    double pixelsPerStep() const;
    void forgetRowWidth();
    bool scrollsInSteps() const { return rowWidth() > kScrollLimit; }
    void placeLineNumberMargin();
    void rowsChanged();
    // Rows wholly in view (at least one), and the range of rows in view.
    int rowsInView() const;
    int topRow() const;
    int rowAt(int y) const;
    // Lists the lines a source has found since; shows what that raises.
    void takeLines();

    LineListModel* model_;
    int entryHeight_ = kDefaultEntryHeight;
    mutable qint64 rowWidth_ = 1;    // the widest row known, in pixels
    mutable int measuredEntry_ = -1; // the longest entry when rowWidth_ last measured it
    // The wide entries measured, up to kWideCharactersKept characters in all.
    static constexpr qint64 kWideCharactersKept = qint64(1) << 25;
    mutable std::unordered_map<int, std::shared_ptr<const WideRow>> wideRows_;
    mutable qint64 wideCharacters_ = 0;
    // The short rows whose drawn text has been measured, by entry index.
    static constexpr std::size_t kMeasuredRowsKept = 1 << 16;
    std::unordered_set<int> measuredRows_;
    QWidget* lineNumberMargin_ = nullptr;
    // The margin's width follows the number of rows.
    std::array<QMetaObject::Connection, 2> marginFollowsRows_;
    QString markedText_;
    bool marksMatchCase_ = false;
    EntryMarks entryMarks_;
    // While a source's lines come: the timer that takes them, and the entry
    // to select once its line has come (-1 for none).
    QTimer* linesTimer_;
    int selectWhenListed_ = -1;
    bool paintFailureReported_ = false;
};

// Lists created while it lives start with `capacity` (tests: a list that
// fills after a few lines); the capacity before comes back when it goes.
class ScopedListCapacity {
public:
    explicit ScopedListCapacity(int capacity);

private:
    const int capacity_;
    Seam<const int>::Scope scope_;
};

} // namespace merivand
