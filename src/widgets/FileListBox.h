#pragma once

#include <QListView>

namespace merivand {

class FileList;
class FileNamesModel;

// The (hidden) file list on screen: shows the names of a FileList, its
// selected entry selected, and follows every change of the list.  The names
// are decoded for display only when a row is drawn, so a directory of many
// files costs nothing here.
class FileListBox : public QListView {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);
    ~FileListBox() override;

    // Shows `list` and follows its changes (the list must outlive the widget
    // or be detached with attach(nullptr)).
    void attach(FileList* list);
    FileList* fileList() const { return list_; }

    // Number of entries shown and the selected row (-1 for none).
    int count() const;
    int selectedRow() const;
    // The display text of an entry.
    QString entryText(int row) const;

    // Shows the list's names and selection anew.
    void refresh();
    // Moves the selection to the list's selected entry (the names stayed).
    void showSelection();

private:
    FileList* list_ = nullptr;
    FileNamesModel* model_ = nullptr;
};

} // namespace merivand
