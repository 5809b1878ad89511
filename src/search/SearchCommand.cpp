#include "search/SearchCommand.h"
#include "platform/ui/DisplayText.h"

#include "platform/CodePage.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ModalWindow.h"
#include "results/Tfrm_STREDIT.h"
#include "search/SearchRun.h"
#include "search/Tfrm_QUARVEL.h"
#include "workfiles/ProgramState.h"

#include <QApplication>
#include <QLineEdit>

namespace merivand {

namespace {

// The hidden Edit1 as the run uses it: the path put there reads back as the
// very same bytes, whatever their display form.
class Edit1Text {
public:
    explicit Edit1Text(QLineEdit& edit) : edit_(edit) {}

    void set(const ShortString& path) { edit_.setText(text_.set(path)); }
    ShortString get() const { return text_.get(edit_.text()); }

private:
    QLineEdit& edit_;
    ExactText text_;
};

// The busy cursor while the run holds the window; put back however the run
// ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void runSearchCommand(Tfrm_QUARVEL& window)
{
    ProgramState& state = window.state();
    Edit1Text edit1(*window.edit1());
    SearchRunInputs inputs{
        .comboText = window.searchText(),
        .caseSensitive = window.matchCase(),
        .fileList = window.fileList(),
        .setEdit1 = [&](const ShortString& path) { edit1.set(path); },
        .edit1 = [&] { return edit1.get(); },
    };

    SearchRunResult result;
    {
        BusyCursor busy;
        result = runSearch(state, inputs);
    }

    if (result == SearchRunResult::EmptySearchString) {
        MessageBoxes::current().showWarning(programText("検索文字を指定して下さい"));
        return;
    }
    WindowReferences& windows = window.windows();
    openModal(windows.frm_STREDIT, state, windows);
}

} // namespace merivand
