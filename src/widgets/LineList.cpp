#include "widgets/LineList.h"

#include "widgets/DisplayText.h"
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

#include <algorithm>
#include <cmath>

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
        if (list_->markedText().isEmpty())
            return;
        const QFontMetrics metrics(opt.font);
        const int textLeft = opt.rect.left() + list_->textMargin();
        for (const auto& [first, length] : markedRanges(opt.text, list_->markedText(), list_->marksMatchCase())) {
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
        if (right <= left)
            return;
        QStyleOptionViewItem inView = option;
        inView.index = index;
        inView.features |= QStyleOptionViewItem::HasDisplay;
        inView.text = row.text().mid(slice.first, slice.length);
        inView.rect = QRect(static_cast<int>(left), option.rect.top(), static_cast<int>(right - left), option.rect.height());
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &inView, painter, option.widget);
    }

    LineList* list_;
};

Seam<const int>& capacitySeam()
{
    static const int real = LineListModel::kDefaultCapacity;
    static Seam<const int> seam(real);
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

LineList::LineList(QWidget* parent) : QListView(parent), model_(new LineListModel(this))
{
    model_->setCapacity(capacityOfNewLists());
    setModel(model_);
    setItemDelegate(new EntryDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMovement(QListView::Static);
    setWrapping(false);
}

LineList::~LineList() = default;

void LineList::clear()
{
    model_->clear();
    forgetRowWidth();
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
    if (index == selectedIndex())
        return;
    showPendingEntries();
    const QModelIndex entry = model_->index(index, 0);
    if (!entry.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    scrollTo(entry);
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
        if (longest >= 0) {
            const std::shared_ptr<const WideRow> wide = wideRow(longest);
            rowWidth_ = std::max(rowWidth_, wide ? wideRowWidth(*wide) : textWidth(model_->rowText(longest)));
        }
    }
    return rowWidth_;
}

void LineList::rowDrawn(int index, const QString& rowText)
{
    // An entry's text stays as it is until the list is cleared, and the
    // rows only ever widen: once measured, a row has told all it can.
    if (index >= static_cast<int>(measuredRows_.size()))
        measuredRows_.resize(index + 1);
    if (measuredRows_[index])
        return;
    measuredRows_[index] = true;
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

std::shared_ptr<const WideRow> LineList::wideRow(int index) const
{
    const std::string_view bytes = model_->entry(index);
    if (bytes.size() <= kWideEntryBytes)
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
    QListView::changeEvent(event);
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
    QListView::keyPressEvent(event);
}

bool LineList::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::Resize)
        return QListView::viewportEvent(event);
    // A scroll bar that appears takes room from the view: the selected entry
    // that showed whole before is scrolled back into view.
    const QModelIndex selected = model_->index(selectedIndex(), 0);
    const QRect row = visualRect(selected);
    const int oldHeight = static_cast<QResizeEvent*>(event)->oldSize().height();
    const bool wasInView = selected.isValid() && row.top() >= 0 && row.bottom() < oldHeight;
    const bool handled = QListView::viewportEvent(event);
    if (wasInView)
        scrollTo(selected);
    return handled;
}

void LineList::updateGeometries()
{
    QListView::updateGeometries();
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
    if (dx != 0 && scrollsInSteps()) {
        QListView::scrollContentsBy(0, dy);
        viewport()->update();
        return;
    }
    QListView::scrollContentsBy(dx, dy);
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

void LineList::setLineNumbers(bool on)
{
    if (on == lineNumbers())
        return;
    if (on) {
        lineNumberMargin_ = new LineNumberMargin(this);
        connect(model_, &QAbstractItemModel::rowsInserted, this, &LineList::rowsChanged);
        connect(model_, &QAbstractItemModel::modelReset, this, &LineList::rowsChanged);
        lineNumberMargin_->show();
    } else {
        disconnect(model_, nullptr, this, nullptr);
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
    QListView::resizeEvent(event);
    placeLineNumberMargin();
}

void LineList::showPendingEntries()
{
    model_->announcePending();
}

QItemSelectionModel::SelectionFlags LineList::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return command;
}

void LineList::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit listDoubleClicked();
}

} // namespace merivand
