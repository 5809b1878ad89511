#include "widgets/LineList.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "widgets/DisplayText.h"
#include "widgets/Guard.h"
#include "widgets/LineListModel.h"
#include "widgets/WideRow.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

namespace merivand {

namespace {

// Every row as high as the list's entry height and as wide as the widest
// entry known (LineList::scrollWidth()), so that the layout of a million
// rows is arithmetic.  Each row drawn tells the list how wide it is.
class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(LineList* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {list_->scrollWidth(), list_->entryHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Qt must not see the exception: the row stays blank, and the
        // failure is shown once the paint is over.
        try {
            paintRow(painter, option, index);
        } catch (const std::bad_alloc&) {
            list_->reportPaintFailure();
        }
    }

private:
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        if (list_->isHugeRow(index.row())) {
            paintHuge(painter, option, index);
            return;
        }
        const std::shared_ptr<const WideRow> row = list_->wideRow(index.row());
        if (!row && list_->rowWidth() <= LineList::kScrollLimit) {
            // As the base delegate draws, keeping the text it decoded to
            // tell the list the row's width.
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            markOccurrences(painter, opt);
            list_->rowDrawn(index.row(), opt.text);
            return;
        }
        if (row)
            paintWide(painter, option, index, *row);
        else // a short entry among rows laid out in steps
            paintWide(painter, option, index, WideRow(index.data().toString(), QFontMetricsF(option.font)));
    }

private:
    // A translucent band over each occurrence of the list's marked text.
    void markOccurrences(QPainter* painter, const QStyleOptionViewItem& opt) const
    {
        const QFontMetrics metrics(opt.font);
        const int textLeft = opt.rect.left() + list_->textMargin();
        for (const auto& [first, length] : list_->rowMarks(opt.index.row(), opt.text)) {
            const int left = textLeft + metrics.horizontalAdvance(opt.text.left(first));
            const int width = metrics.horizontalAdvance(opt.text.mid(first, length));
            painter->fillRect(QRect(left, opt.rect.top(), width, opt.rect.height()), kMarkColour);
        }
    }
    static inline const QColor kMarkColour{255, 200, 0, 110};

    // Draws the part of `row` in view and tells the list the row's width.
    void paintWide(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const WideRow& row) const
    {
        paintInView(painter, option, index, row);
        list_->rowDrawn(row);
    }

    // Draws the part of the row in view as the whole row would be drawn:
    // the chunks of text in view, and the row's background and frame from
    // just outside the view's left edge (or the row's start) to just outside
    // its right edge (or the row's end).
    void paintInView(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                     const WideRow& row) const
    {
        const int outside = list_->textMargin() + 1;
        const int viewWidth = list_->viewport()->width();
        const qint64 rowLeft = option.rect.left() + list_->horizontalScrollBar()->value() - list_->textOffset();
        const qint64 rowRight = rowLeft + list_->rowWidth();
        const double textLeft = static_cast<double>(rowLeft + list_->textMargin());
        const WideRow::Slice slice = row.slice(-outside - textLeft, viewWidth + outside - textLeft);
        const qint64 left =
            slice.length > 0 ? rowLeft + std::llround(slice.left) : std::max<qint64>(rowLeft, -outside);
        const qint64 right = std::min<qint64>(rowRight, viewWidth + outside);
        if (right > left)
            drawPart(painter, option, index, row.text().mid(slice.first, slice.length), left, right);
    }

    // Draws the bytes of a huge row in view, every byte an average
    // character wide: read from the first byte whose place is left of the
    // view, and drawn from that place, as many as could fill the view.
    void paintHuge(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const int outside = list_->textMargin() + 1;
        const int viewWidth = list_->viewport()->width();
        const double advance = list_->hugeRowAdvance();
        const qint64 rowLeft = option.rect.left() + list_->horizontalScrollBar()->value() - list_->textOffset();
        const qint64 rowRight = rowLeft + list_->rowWidth();
        const double textLeft = static_cast<double>(rowLeft + list_->textMargin());
        const auto first = std::max<qint64>(0, static_cast<qint64>(std::floor((-outside - textLeft) / advance)));
        const auto count = static_cast<std::size_t>(2 * std::ceil((viewWidth + 2 * outside) / advance) + 2);
        const qint64 left = std::llround(textLeft + static_cast<double>(first) * advance) - list_->textMargin();
        const qint64 right = std::min<qint64>(rowRight, viewWidth + outside);
        if (right > left) {
            const std::string bytes = list_->entryBytes(index.row(), static_cast<std::uint64_t>(first), count);
            drawPart(painter, option, index, listRowText(bytes), left, right);
        }
    }

    // Draws `text` as the part of a row from `left` to `right` in the view.
    void drawPart(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, const QString& text,
                  qint64 left, qint64 right) const
    {
        QStyleOptionViewItem part = option;
        part.index = index;
        part.features |= QStyleOptionViewItem::HasDisplay;
        part.text = text;
        part.rect = QRect(static_cast<int>(left), option.rect.top(), static_cast<int>(right - left), option.rect.height());
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &part, painter, option.widget);
    }

    LineList* list_;
};

// The capacity of entries held; a source's lines have their own, unless a
// scope puts a capacity in for both.
const int& realCapacity()
{
    static const int real = LineListModel::kDefaultCapacity;
    return real;
}

Seam<const int>& capacitySeam()
{
    static Seam<const int> seam(realCapacity());
    return seam;
}

// The line numbers beside a list's rows, right-aligned, one per row in view.
class LineNumberMargin : public QWidget {
public:
    explicit LineNumberMargin(LineList* list) : QWidget(list), list_(list) {}

    int neededWidth() const
    {
        const int digits = static_cast<int>(QString::number(std::max(list_->count(), 1)).size());
        return fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('9'))) + 2 * kPadding;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::PlaceholderText));
        const QModelIndex top = list_->indexAt(QPoint(0, 0));
        for (int row = top.isValid() ? top.row() : 0; row < list_->model()->rowCount(); ++row) {
            const QRect rowRect = list_->visualRect(list_->model()->index(row, 0));
            if (rowRect.top() >= height())
                break;
            painter.drawText(QRect(0, rowRect.top(), width() - kPadding, rowRect.height()),
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(row + 1));
        }
    }

private:
    static constexpr int kPadding = 4;
    LineList* list_;
};

} // namespace

int LineList::capacityOfNewLists()
{
    return capacitySeam().current();
}

ScopedListCapacity::ScopedListCapacity(int capacity) : capacity_(capacity), scope_(capacitySeam(), capacity_)
{
}

LineList::LineList(QWidget* parent)
    : QAbstractItemView(parent), model_(new LineListModel(this)), linesTimer_(new QTimer(this))
{
    const int& capacity = capacitySeam().current();
    model_->setCapacity(capacity);
    if (&capacity != &realCapacity())
        model_->setSourceCapacity(capacity);
    linesTimer_->setInterval(kTakeLinesInterval);
    connect(linesTimer_, &QTimer::timeout, this, [this] { guarded([this] { takeLines(); }); });
    setModel(model_);
    setItemDelegate(new EntryDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

LineList::~LineList() = default;

void LineList::clear()
{
    linesTimer_->stop();
    selectWhenListed_ = -1;
    model_->clear();
    forgetRowWidth();
    // Nothing left to scroll: the bars go back to the start.
    updateGeometries();
}

void LineList::add(std::string_view text)
{
    model_->append(text);
}

int LineList::count() const
{
    return model_->entryCount();
}

int LineList::selectedIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void LineList::select(int index)
{
    selectWhenListed_ = -1;
    if (index == selectedIndex())
        return;
    showPendingEntries();
    const QModelIndex entry = model_->index(index, 0);
    if (!entry.isValid()) {
        selectionModel()->clear();
        if (index >= count() && linesTimer_->isActive())
            selectWhenListed_ = index;
        return;
    }
    selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    scrollTo(entry);
}

void LineList::showLines(std::shared_ptr<const LineSource> lines)
{
    linesTimer_->stop();
    if (model_->showLines(std::move(lines)))
        linesTimer_->start();
}

void LineList::reportPaintFailure()
{
    if (paintFailureReported_)
        return;
    paintFailureReported_ = true;
    QMetaObject::invokeMethod(
        this, [] { guarded([] { throw EOutOfMemory(programText("一覧の表示")); }); }, Qt::QueuedConnection);
}

void LineList::takeLines()
{
    bool more = false;
    try {
        more = model_->takeLines();
    } catch (...) {
        linesTimer_->stop();
        selectWhenListed_ = -1;
        throw;
    }
    if (!more)
        linesTimer_->stop();
    if (selectWhenListed_ >= 0 && selectWhenListed_ < count()) {
        const int index = selectWhenListed_;
        if (selectedIndex() < 0)
            select(index);
        selectWhenListed_ = -1;
    }
}

std::string_view LineList::entryText(int index) const
{
    return model_->entry(index);
}

int LineList::capacity() const
{
    return model_->capacity();
}

void LineList::setCapacity(int capacity)
{
    model_->setCapacity(capacity);
}

void LineList::setEntryHeight(int height)
{
    entryHeight_ = height;
    doItemsLayout();
}

int LineList::textMargin() const
{
    // The item's text margin, as the style draws it.
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

int LineList::rowMargins() const
{
    return 2 * textMargin() + 1;
}

int LineList::textWidth(const QString& rowText) const
{
    return fontMetrics().horizontalAdvance(rowText) + rowMargins();
}

qint64 LineList::wideRowWidth(const WideRow& row) const
{
    return static_cast<qint64>(std::ceil(row.width())) + rowMargins();
}

qint64 LineList::rowWidth() const
{
    const int longest = model_->longestEntry();
    if (longest != measuredEntry_) {
        measuredEntry_ = longest;
        if (longest >= 0 && isHugeRow(longest)) {
            const double advance = hugeRowAdvance() * static_cast<double>(model_->entryLength(longest));
            rowWidth_ = std::max(rowWidth_, static_cast<qint64>(std::ceil(advance)) + rowMargins());
        } else if (longest >= 0) {
            const std::shared_ptr<const WideRow> wide = wideRow(longest);
            rowWidth_ = std::max(rowWidth_, wide ? wideRowWidth(*wide) : textWidth(model_->rowText(longest)));
        }
    }
    return rowWidth_;
}

void LineList::rowDrawn(int index, const QString& rowText)
{
    // An entry's text stays as it is until the list is cleared, and the
    // rows only ever widen: once measured, a row has told all it can.  The
    // rows measured are forgotten now and then (measuring one again only
    // costs the time), so that drawing rows all over a list of millions
    // does not fill memory.
    if (measuredRows_.contains(index))
        return;
    if (measuredRows_.size() >= kMeasuredRowsKept)
        measuredRows_.clear();
    measuredRows_.insert(index);
    widenRows(textWidth(rowText));
}

void LineList::rowDrawn(const WideRow& row)
{
    widenRows(wideRowWidth(row));
}

void LineList::widenRows(qint64 width)
{
    if (width <= rowWidth_)
        return;
    rowWidth_ = width;
    scheduleDelayedItemsLayout();
}

int LineList::scrollWidth() const
{
    return static_cast<int>(std::min<qint64>(rowWidth(), kScrollLimit));
}

qint64 LineList::textOffset() const
{
    return std::llround(horizontalScrollBar()->value() * pixelsPerStep());
}

double LineList::pixelsPerStep() const
{
    const QScrollBar* bar = horizontalScrollBar();
    if (!scrollsInSteps() || bar->maximum() <= 0)
        return 1;
    return static_cast<double>(rowWidth() - viewport()->width()) / bar->maximum();
}

bool LineList::isHugeRow(int index) const
{
    return model_->entryLength(index) > LineListModel::kHeldEntryBytes;
}

double LineList::hugeRowAdvance() const
{
    return std::max(1, fontMetrics().averageCharWidth());
}

std::string LineList::entryBytes(int index, std::uint64_t from, std::size_t count) const
{
    return model_->entryBytes(index, from, count);
}

std::shared_ptr<const WideRow> LineList::wideRow(int index) const
{
    if (model_->entryLength(index) <= kWideEntryBytes || isHugeRow(index))
        return nullptr;
    if (const auto kept = wideRows_.find(index); kept != wideRows_.end())
        return kept->second;
    auto row = std::make_shared<const WideRow>(model_->rowText(index), QFontMetricsF(font()));
    const qint64 characters = row->text().size();
    if (wideCharacters_ + characters > kWideCharactersKept) {
        wideRows_.clear();
        wideCharacters_ = 0;
    }
    wideRows_.emplace(index, row);
    wideCharacters_ += characters;
    return row;
}

void LineList::forgetRowWidth()
{
    rowWidth_ = 1;
    measuredEntry_ = -1;
    wideRows_.clear();
    wideCharacters_ = 0;
    measuredRows_.clear();
}

void LineList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        forgetRowWidth();
        scheduleDelayedItemsLayout();
    }
    // Another style may give the rows other margins: each row drawn from now
    // on is measured again.
    if (event->type() == QEvent::StyleChange)
        measuredRows_.clear();
    QAbstractItemView::changeEvent(event);
}

void LineList::keyPressEvent(QKeyEvent* event)
{
    // The copy keys go to whoever takes them; without, the view copies the
    // current row's text as it always did.
    if (event->matches(QKeySequence::Copy) && isSignalConnected(QMetaMethod::fromSignal(&LineList::copyRequested))) {
        emit copyRequested();
        event->accept();
        return;
    }
    // Left and Right scroll the entries sideways, as far as the widest one
    // reaches; the selection stays.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        horizontalScrollBar()->triggerAction(event->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                                          : QAbstractSlider::SliderSingleStepAdd);
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

bool LineList::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::Resize)
        return QAbstractItemView::viewportEvent(event);
    // A scroll bar that appears takes room from the view: the selected entry
    // that showed whole before is scrolled back into view.
    const QModelIndex selected = model_->index(selectedIndex(), 0);
    const QRect row = visualRect(selected);
    const int oldHeight = static_cast<QResizeEvent*>(event)->oldSize().height();
    const bool wasInView = selected.isValid() && row.top() >= 0 && row.bottom() < oldHeight;
    const bool handled = QAbstractItemView::viewportEvent(event);
    if (wasInView)
        scrollTo(selected);
    return handled;
}

int LineList::rowsInView() const
{
    return std::max(1, viewport()->height() / entryHeight_);
}

int LineList::topRow() const
{
    return verticalScrollBar()->value();
}

int LineList::rowAt(int y) const
{
    const qint64 row = topRow() + (y < 0 ? -1 : y / entryHeight_);
    return row >= 0 && row < model_->rowCount() ? static_cast<int>(row) : -1;
}

QRect LineList::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model_)
        return {};
    const qint64 top = static_cast<qint64>(index.row() - topRow()) * entryHeight_;
    const int width = std::max(scrollWidth(), viewport()->width());
    return QRect(-horizontalOffset(), static_cast<int>(std::clamp<qint64>(top, INT_MIN / 2, INT_MAX / 2)), width,
                 entryHeight_);
}

QModelIndex LineList::indexAt(const QPoint& point) const
{
    const int row = rowAt(point.y());
    const int left = -horizontalOffset();
    if (row < 0 || point.x() < left || point.x() >= left + std::max(scrollWidth(), viewport()->width()))
        return {};
    return model_->index(row, 0);
}

// As a list view scrolls an entry into view: the fewest rows needed, and
// back to the rows' left edge.
void LineList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    executeDelayedItemsLayout();
    const int row = index.row();
    const int rows = rowsInView();
    int top = topRow();
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - rows + 1;
        break;
    case PositionAtCenter:
        top = row - (rows - 1) / 2;
        break;
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + rows)
            top = row - rows + 1;
        break;
    }
    verticalScrollBar()->setValue(top);
    if (horizontalScrollBar()->value() > 0)
        horizontalScrollBar()->setValue(0);
}

QModelIndex LineList::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return {};
    const int current = currentIndex().row();
    if (current < 0)
        return model_->index(0, 0);
    // A page is the rows in view, less one at each end, as a list view pages.
    const int page = std::max(1, rowsInView() - 2);
    qint64 row = current;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model_->index(static_cast<int>(std::clamp<qint64>(row, 0, rows - 1)), 0);
}

int LineList::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int LineList::verticalOffset() const
{
    return static_cast<int>(std::min<qint64>(static_cast<qint64>(topRow()) * entryHeight_, INT_MAX));
}

void LineList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect rows = rect.normalized();
    int first = rowAt(std::max(0, rows.top()));
    int last = rowAt(std::min(rows.bottom(), viewport()->height() - 1));
    if (first < 0 && last < 0)
        return;
    first = first < 0 ? last : first;
    last = last < 0 ? model_->rowCount() - 1 : last;
    selectionModel()->select(QItemSelection(model_->index(first, 0), model_->index(last, 0)), command);
}

QRegion LineList::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const int firstInView = topRow();
    const int lastInView = topRow() + rowsInView();
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), firstInView);
        const int last = std::min(range.bottom(), lastInView);
        if (first <= last)
            region += visualRect(model_->index(first, 0)).united(visualRect(model_->index(last, 0)));
    }
    return region;
}

// The rows in view, drawn by the delegate as a list view draws its items.
void LineList::paintEvent(QPaintEvent* event)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    QPainter painter(viewport());
    const int first = std::max(topRow(), rowAt(event->rect().top()));
    const qint64 lastInRect = static_cast<qint64>(topRow()) + event->rect().bottom() / entryHeight_;
    const int last = static_cast<int>(std::min<qint64>(model_->rowCount() - 1, lastInRect));
    for (int row = first; row >= 0 && row <= last; ++row) {
        const QModelIndex index = model_->index(row, 0);
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (state & QStyle::State_Enabled)
            option.palette.setCurrentColorGroup(QPalette::Normal);
        if (focus && index == current)
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void LineList::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // The layout is arithmetic: the bars learn of the rows at once.
    updateGeometries();
}

void LineList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (const auto wide = wideRows_.find(row); wide != wideRows_.end()) {
            wideCharacters_ -= wide->second->text().size();
            wideRows_.erase(wide);
        }
        measuredRows_.erase(row);
    }
    measuredEntry_ = -1; // the longest entry may have grown
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void LineList::keyboardSearch(const QString& search)
{
    if (!model_->hasSource())
        QAbstractItemView::keyboardSearch(search);
}

void LineList::updateGeometries()
{
    const int rows = rowsInView();
    verticalScrollBar()->setRange(0, std::max(0, model_->rowCount() - rows));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, std::max(0, scrollWidth() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    QAbstractItemView::updateGeometries();
    // Left, Right and the bar's arrows move the rows a few characters, not
    // the whole row width the view would step by.
    const double fewCharacters = 4.0 * fontMetrics().averageCharWidth() / pixelsPerStep();
    horizontalScrollBar()->setSingleStep(std::max(1, static_cast<int>(std::lround(fewCharacters))));
    // A page is the view's width of the rows, in steps as in pixels, so
    // that paging passes over no byte.
    if (scrollsInSteps()) {
        const double pageSteps = viewport()->width() / pixelsPerStep();
        horizontalScrollBar()->setPageStep(std::max(1, static_cast<int>(pageSteps)));
    }
}

void LineList::scrollContentsBy(int dx, int dy)
{
    if (lineNumberMargin_ && dy != 0)
        lineNumberMargin_->update();
    // In steps of many pixels the rows move further than the bar: redrawn,
    // not shifted.
    // The vertical bar counts rows; a jump of more than a page is redrawn.
    if ((dx != 0 && scrollsInSteps()) || std::abs(dy) > rowsInView()) {
        viewport()->update();
        return;
    }
    viewport()->scroll(dx, dy * entryHeight_);
}

void LineList::setTabStops(bool on)
{
    model_->setTabStops(on);
    forgetRowWidth();
    scheduleDelayedItemsLayout();
}

void LineList::setRowColumns(std::shared_ptr<const LineListModel::RowColumns> columns)
{
    model_->setRowColumns(std::move(columns));
    forgetRowWidth();
    scheduleDelayedItemsLayout();
}

void LineList::setMarkedText(const QString& text, bool matchCase)
{
    markedText_ = text;
    marksMatchCase_ = matchCase;
    viewport()->update();
}

void LineList::setEntryMarks(EntryMarks marks)
{
    entryMarks_ = std::move(marks);
    viewport()->update();
}

std::vector<std::pair<qsizetype, qsizetype>> LineList::rowMarks(int index, const QString& rowText) const
{
    if (!entryMarks_)
        return markedText_.isEmpty() ? std::vector<std::pair<qsizetype, qsizetype>>()
                                     : markedRanges(rowText, markedText_, marksMatchCase_);
    const std::string_view entry = model_->entry(index);
    std::vector<std::pair<qsizetype, qsizetype>> marks = rowRanges(entry, entryMarks_(entry), model_->tabStops());
    // The columns in front of the entry's own text.
    const qsizetype columns = rowText.size() - model_->entryRowText(index).size();
    for (auto& mark : marks)
        mark.first += columns;
    return marks;
}

void LineList::setLineNumbers(bool on)
{
    if (on == lineNumbers())
        return;
    if (on) {
        lineNumberMargin_ = new LineNumberMargin(this);
        marginFollowsRows_ = {connect(model_, &QAbstractItemModel::rowsInserted, this, &LineList::rowsChanged),
                              connect(model_, &QAbstractItemModel::modelReset, this, &LineList::rowsChanged)};
        lineNumberMargin_->show();
    } else {
        for (const QMetaObject::Connection& connection : marginFollowsRows_)
            disconnect(connection);
        delete lineNumberMargin_;
        lineNumberMargin_ = nullptr;
    }
    rowsChanged();
}

void LineList::rowsChanged()
{
    const int width = lineNumberMargin_ ? static_cast<LineNumberMargin*>(lineNumberMargin_)->neededWidth() : 0;
    setViewportMargins(width, 0, 0, 0);
    placeLineNumberMargin();
}

void LineList::placeLineNumberMargin()
{
    if (!lineNumberMargin_)
        return;
    const QRect view = viewport()->geometry();
    lineNumberMargin_->setGeometry(view.left() - viewportMargins().left(), view.top(), viewportMargins().left(),
                                   view.height());
    lineNumberMargin_->update();
}

void LineList::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    placeLineNumberMargin();
}

void LineList::showPendingEntries()
{
    model_->announcePending();
}

QItemSelectionModel::SelectionFlags LineList::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QAbstractItemView::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return command;
}

void LineList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit listDoubleClicked();
}

} // namespace merivand
