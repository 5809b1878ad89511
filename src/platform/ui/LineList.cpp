#include "platform/ui/LineList.h"

#include "platform/ui/LineListModel.h"

#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace merivand {

namespace {

// Every row as high as the list's entry height, so that the layout of a
// million rows is arithmetic.  The width asked for is the least: the view
// then makes each row as wide as itself, and a long entry is cut at the
// view's edge instead of widening the list.
class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(LineList* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {1, list_->entryHeight()};
    }

private:
    LineList* list_;
};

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
    setItemDelegate(new EntryDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMovement(QListView::Static);
    setWrapping(false);
}

LineList::~LineList() = default;

void LineList::clear()
{
    model_->clear();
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
