#pragma once

#include "platform/ListControl.h"

#include <QListView>

#include <string_view>

namespace merivand {

class LineListModel;

// The list box of the result list and the viewer: a view over a model of
// byte lines, every row the same height (entry height 18 unless set), at
// most one entry selected, entries in the order added.  An entry is drawn
// as one row holding all its bytes, control bytes as visible marks, never
// elided.  The rows are as wide as the widest entry: the entry of the most
// bytes, measured, or any entry drawn wider than that once it is drawn;
// past the view's width a horizontal scroll bar reaches every byte, and
// Left and Right scroll the rows sideways.  The selected entry, once wholly
// in view, stays so while the scroll bars come and go (a row drawn wider
// than the rows brings the horizontal bar late, under the bottom row).
class LineList : public QListView, public ListControl {
    Q_OBJECT

public:
    static constexpr int kDefaultEntryHeight = 18;

    explicit LineList(QWidget* parent = nullptr);
    ~LineList() override;

    // ListControl
    void clear() override;
    void add(std::string_view text) override;
    int count() const override;
    int selectedIndex() const override;
    void select(int index) override;

    // The bytes of an entry as stored (up to the first 0x00 of the text added).
    std::string_view entryText(int index) const;
    // The number of entries the list can hold; past it add() raises
    // EOutOfResources.
    int capacity() const;
    void setCapacity(int capacity);
    // The capacity that lists created from now on start with (a window's
    // list is filled while the window is created, before anyone could set
    // it); LineListModel::kDefaultCapacity unless changed.
    static int capacityOfNewLists();
    static void setCapacityOfNewLists(int capacity);
    int entryHeight() const { return entryHeight_; }
    void setEntryHeight(int height);

    // The width of every row: the widest entry known, with its margins.
    int rowWidth() const;
    // A row was drawn with this text: the rows widen to hold it.
    void rowDrawn(const QString& rowText);

    // Shows at once the entries added so far (they show anyway once the
    // current handler has returned to the event loop).
    void showPendingEntries();

signals:
    // A double click anywhere in the list (the first click of it has
    // already selected the entry under the pointer, if any).
    void listDoubleClicked();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // The one selected entry stays selected: Ctrl+click and Ctrl+Space
    // select the entry as a plain click or Space does, never deselect it.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    int textWidth(const QString& rowText) const;
    void forgetRowWidth();

    LineListModel* model_;
    int entryHeight_ = kDefaultEntryHeight;
    mutable int rowWidth_ = 1;       // the widest row known, in pixels
    mutable int measuredEntry_ = -1; // the longest entry when rowWidth_ last measured it
};

} // namespace merivand
