/*
 * Mirrors a DirectoryList as indented rows and passes the user's choice back to it. Opening a row
 * only calls setDirectory; the rows are rebuilt when the list reports through onChange, which also
 * emits directoryChanged. The level travels in an item role from refresh to the delegate that
 * indents the row.
 */
#include "widgets/DirectoryListBox.h"
#include "widgets/DisplayText.h"

#include "platform/DirectoryList.h"
#include "widgets/FolderPictures.h"
#include "widgets/Guard.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace merivand {

namespace {

constexpr int kLevelRole = Qt::UserRole + 1;

// Draws an entry shifted right by its level, one entry height high.
class IndentDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        // Moves just the left edge, so the right edge stays in line: level 3 shifts picture and
        // name by 24 pixels.
        shifted.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        return {natural.width() + indent(index), DirectoryListBox::kEntryHeight};
    }

private:
    static int indent(const QModelIndex& index)
    {
        return index.data(kLevelRole).toInt() * DirectoryListBox::kIndentPerLevel;
    }
};

} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setUniformItemSizes(true);
    setIconSize({16, 16});
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connectGuarded(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        setCurrentItem(item);
        openHighlighted();
    });
}

DirectoryListBox::~DirectoryListBox()
{
    // The callback holds this widget's address, so it must go before the widget does.
    if (list_)
        list_->onChange = nullptr;
}

void DirectoryListBox::attach(DirectoryList* list)
{
    // The list left behind must no longer rebuild this widget's rows.
    if (list_)
        list_->onChange = nullptr;
    list_ = list;
    if (list_) {
        list_->onChange = [this] {
            refresh();
            emit directoryChanged();
        };
    }
    refresh();
}

void DirectoryListBox::refresh()
{
    // Comes before the test, so that detaching with a null list also empties the widget.
    clear();
    if (!list_)
        return;
    for (const DirectoryEntry& entry : list_->entries()) {
        auto* item = new QListWidgetItem(folderPicture(entry.kind), displayText(entry.name));
        item->setData(kLevelRole, entry.level);
        addItem(item);
    }
    setCurrentRow(list_->currentIndex());
    scrollToItem(currentItem());
}

void DirectoryListBox::openHighlighted()
{
    const int row = currentRow();
    // Row -1 means that no entry is highlighted.
    if (!list_ || row < 0 || row >= static_cast<int>(list_->entries().size()))
        return;
    // A copy, since changing the directory can replace the entries while the path is still in use.
    const std::string target = list_->entries()[static_cast<std::size_t>(row)].fullPath;
    try {
        list_->setDirectory(target);
    } catch (...) {
        // Nothing changed: the highlight goes back to the current entry.
        refresh();
        throw;
    }
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    // Return is the main key, Enter the one on the keypad. Accepting the event keeps it from
    // reaching the parent, where it could press a dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        guarded([this] { openHighlighted(); });
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace merivand
