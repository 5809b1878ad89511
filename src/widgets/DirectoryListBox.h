#pragma once

#include <QListWidget>

namespace merivand {

class DirectoryList;

// The directory list on screen: shows the entries of a DirectoryList with
// their folder pictures, indented by their level, the current directory
// highlighted.  A click only moves the highlight; a double click or Enter
// makes the highlighted entry's directory the current directory.
class DirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kEntryHeight = 16;
    static constexpr int kIndentPerLevel = 8;

    explicit DirectoryListBox(QWidget* parent = nullptr);
    ~DirectoryListBox() override;

    // Shows `list` and follows its changes from now on (the list must
    // outlive the widget or be detached with attach(nullptr)).
    void attach(DirectoryList* list);
    DirectoryList* directoryList() const { return list_; }

    // Rebuilds the entries from the list and highlights the current one.
    void refresh();

signals:
    // The list's directory changed, by the user or the program; the entries
    // are rebuilt.  The owner's handler is connected through the guard.
    void directoryChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Changes the directory to the highlighted entry's, on a double click or
    // Enter, inside the guard.  When that fails the highlight goes back to the
    // current entry and the error goes on to the guard.
    void openHighlighted();

    DirectoryList* list_ = nullptr;
};

} // namespace merivand
