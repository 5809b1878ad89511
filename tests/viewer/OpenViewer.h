#pragma once

// Opens the viewer by the modal-window pattern, notes what it shows once its
// run at activation is done, and closes it by its button.

#include "app/ProgramState.h"
#include "app/WindowReferences.h"
#include "support/FindChild.h"
#include "support/RecordingMessageBoxes.h"
#include "support/WhenShown.h"
#include "viewer/Tfrm_View.h"
#include "widgets/LineList.h"
#include "widgets/ModalWindow.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace merivand::test {

// What the viewer showed after its run at activation.
struct SeenInViewer {
    QString caption; // as the window system shows it
    std::vector<std::string> entries;
    int selected = -2;
    bool selectedInView = false;
    int errorsWhileOpen = -1; // error boxes shown by then
};

// Opens the viewer by the modal-window pattern, hands it to `look` once its
// run at activation is done and closes it by its button: how often it
// showed.
inline int lookAtViewer(ProgramState& state, const std::function<void(Tfrm_View&)>& look)
{
    WhenShown<Tfrm_View> viewer([&](Tfrm_View& v) {
        look(v);
        QTest::mouseClick(child<QPushButton>(v, "Button1"), Qt::LeftButton);
    });
    WindowReferences windows;
    openModal(windows.frm_View, state);
    EXPECT_TRUE(windows.frm_View.isNull());
    return viewer.shown;
}

inline SeenInViewer openViewer(ProgramState& state, const RecordingMessageBoxes& boxes)
{
    SeenInViewer seen;
    const int shown = lookAtViewer(state, [&](Tfrm_View& v) {
        LineList& list = *child<LineList>(v, "LstBox_ViewFile");
        seen.caption = v.windowHandle()->title();
        for (int i = 0; i < list.count(); ++i)
            seen.entries.emplace_back(list.entryText(i));
        seen.selected = list.selectedIndex();
        if (seen.selected >= 0) {
            const QRect rect = list.visualRect(list.model()->index(seen.selected, 0));
            seen.selectedInView = list.viewport()->rect().contains(rect);
        }
        seen.errorsWhileOpen = static_cast<int>(boxes.errors.size());
    });
    EXPECT_EQ(shown, 1);
    return seen;
}

} // namespace merivand::test
