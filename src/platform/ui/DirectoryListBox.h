#pragma once

#include <QListWidget>

#include <functional>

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
    // Changes the directory to the highlighted entry's, inside the guard.
    void openHighlighted();

    // The owner's change handler: runs after every change of the list's
    // directory, once the entries are rebuilt.  An error it raises goes back
    // to whoever changed the directory.
    std::function<void()> onChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    DirectoryList* list_ = nullptr;
};

} // namespace merivand
