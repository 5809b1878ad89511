/*
 * Puts a FileList on screen through a read-only model that holds just a pointer to it. The list
 * reports back through two callbacks: onChange resets the model and then restores the selection,
 * onSelectionChange moves the selection alone. Both callbacks capture this widget, so they are
 * cleared on a list before the widget leaves it or is destroyed.
 */
#include "widgets/DisplayText.h"
#include "widgets/FileListBox.h"

#include "platform/FileList.h"

#include <QAbstractListModel>

namespace merivand {

// The names of a FileList as rows of a list model.
class FileNamesModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void show(const FileList* list)
    {
        // A reset drops the view's current index and selection, which is why refresh() calls
        // showSelection() afterwards.
        beginResetModel();
        list_ = list;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A valid parent is a row of this flat list, and rows have no children.
        return parent.isValid() || !list_ ? 0 : static_cast<int>(list_->names().size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!list_ || role != Qt::DisplayRole || index.row() < 0 || index.row() >= rowCount())
            return {};
        return displayText(list_->names()[static_cast<std::size_t>(index.row())].view());
    }

private:
    const FileList* list_ = nullptr;
};

FileListBox::FileListBox(QWidget* parent) : QListView(parent), model_(new FileNamesModel(this))
{
    setModel(model_);
    // The view takes one size for all rows, so layout need not ask for the text of each.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

FileListBox::~FileListBox()
{
    if (list_) {
        list_->onChange = nullptr;
        list_->onSelectionChange = nullptr;
    }
}

void FileListBox::attach(FileList* list)
{
    if (list_) {
        list_->onChange = nullptr;
        list_->onSelectionChange = nullptr;
    }
    list_ = list;
    if (list_) {
        list_->onChange = [this] { refresh(); };
        list_->onSelectionChange = [this] { showSelection(); };
    }
    // Runs for a null list too: the model then has no rows and the selection is cleared.
    refresh();
}

void FileListBox::refresh()
{
    model_->show(list_);
    showSelection();
}

void FileListBox::showSelection()
{
    const int selected = list_ ? list_->selectedIndex() : -1;
    // With 3 rows, index 2 is selected, while 3 or -1 clears the selection.
    if (selected >= 0 && selected < count()) {
        const QModelIndex index = model_->index(selected);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        // The search run selects every entry in turn: a hidden list need not
        // lay itself out to scroll.
        if (isVisible())
            scrollTo(index);
    } else {
        selectionModel()->clear();
    }
}

int FileListBox::count() const
{
    return model_->rowCount();
}

int FileListBox::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString FileListBox::entryText(int row) const
{
    // A row out of range gives an invalid index, for which data() returns an empty value and this
    // an empty string.
    return model_->data(model_->index(row), Qt::DisplayRole).toString();
}

} // namespace merivand
