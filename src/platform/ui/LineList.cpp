/*
 * Lays out and drives a list of byte lines whose rows share one size, without measuring every
 * entry. Added text goes straight to the model; when the view needs a size, the delegate asks
 * rowWidth(), which measures the entry with the most bytes. Painting reports back through
 * rowDrawn(), and a row that turns out wider schedules another layout. rowWidth_ and
 * measuredEntry_ carry this state between the two and are reset together when the list is cleared
 * or its font changes. The event overrides keep the single selection stable under keys, clicks and
 * resizing.
 */
#include "platform/ui/LineList.h"

#include "platform/ui/DisplayText.h"
#include "platform/ui/LineListModel.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace merivand {

namespace {

// Every row as high as the list's entry height and as wide as the widest
// entry known (LineList::rowWidth()), so that the layout of a million rows
// is arithmetic.  Each row drawn tells the list how wide it is.
class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(LineList* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {list_->rowWidth(), list_->entryHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        list_->rowDrawn(index.data().toString());
    }

private:
    LineList* list_;
};

// Shared by all lists and read once, in the constructor, so a change does not reach lists that
// already exist.
int newListCapacity = LineListModel::kDefaultCapacity;

} // namespace

int LineList::capacityOfNewLists()
{
    return newListCapacity;
}

void LineList::setCapacityOfNewLists(int capacity)
{
    newListCapacity = capacity;
}

LineList::LineList(QWidget* parent) : QListView(parent), model_(new LineListModel(this))
{
    model_->setCapacity(newListCapacity);
    setModel(model_);
    // The view does not take ownership of a delegate; being a child of the list is what gets it
    // deleted.
    setItemDelegate(new EntryDelegate(this));
    // Lets the view apply one size hint to all rows, which holds because sizeHint() ignores the
    // index.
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
    // Selecting the entry that is already selected ends here, without scrolling to it.
    if (index == selectedIndex())
        return;
    // Entries added in the current handler may still be pending, so they are announced before the
    // index is looked up.
    showPendingEntries();
    const QModelIndex entry = model_->index(index, 0);
    if (!entry.isValid()) {
        // An index with no entry, such as -1 or 0 in an empty list, leaves nothing selected.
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

int LineList::textWidth(const QString& rowText) const
{
    // The item's text margins, one on each side, and a pixel to spare.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With a style margin of 2, margin is 3 and a text 100 pixels wide gives a row of 107.
    return fontMetrics().horizontalAdvance(rowText) + 2 * margin + 1;
}

int LineList::rowWidth() const
{
    const int longest = model_->longestEntry();
    // Measures only when another entry has become the longest, so repeated size hints stay cheap.
    // The maximum keeps a greater width that rowDrawn() found, since fewer bytes can still take
    // more pixels.
    if (longest != measuredEntry_) {
        measuredEntry_ = longest;
        if (longest >= 0)
            rowWidth_ = std::max(rowWidth_, textWidth(listRowText(model_->entry(longest))));
    }
    return rowWidth_;
}

void LineList::rowDrawn(const QString& rowText)
{
    const int width = textWidth(rowText);
    if (width <= rowWidth_)
        return;
    rowWidth_ = width;
    // This runs inside a paint, so the layout is put off until later. The width only grows here,
    // so redrawing the same row does not schedule again.
    scheduleDelayedItemsLayout();
}

void LineList::forgetRowWidth()
{
    // Both go together: with measuredEntry_ left as it was, rowWidth() would skip measuring and
    // stay at 1.
    rowWidth_ = 1;
    measuredEntry_ = -1;
}

void LineList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        forgetRowWidth();
        scheduleDelayedItemsLayout();
    }
    QListView::changeEvent(event);
}

void LineList::keyPressEvent(QKeyEvent* event)
{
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
    // Taken before the base class handles the resize, which may move the rows. QRect::bottom() is
    // the last pixel inside, so a row of 18 at top 82 ends at 99 and is whole in a height of 100.
    const QRect row = visualRect(selected);
    const int oldHeight = static_cast<QResizeEvent*>(event)->oldSize().height();
    const bool wasInView = selected.isValid() && row.top() >= 0 && row.bottom() < oldHeight;
    const bool handled = QListView::viewportEvent(event);
    if (wasInView)
        scrollTo(selected);
    return handled;
}

void LineList::showPendingEntries()
{
    model_->announcePending();
}

QItemSelectionModel::SelectionFlags LineList::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // Commands that would take the selection away become a plain selection of the same entry;
    // others, such as NoUpdate, pass unchanged.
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
