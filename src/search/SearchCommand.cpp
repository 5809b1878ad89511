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

#include <string>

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

// The run's rules are read anew at every click, so a change of the settings
// file applies from the next search on.
SearchRules rulesOfThisRun(const ProgramState& state)
{
    return state.settings ? readSearchRules(*state.settings) : SearchRules{};
}

std::string skippedDirectoriesText(std::size_t count)
{
    return programText("読み込めないサブフォルダー ") + std::to_string(count) + programText(" 個は検索しませんでした");
}

} // namespace

void runSearchCommand(Tfrm_QUARVEL& window)
{
    ProgramState& state = window.state();
    Edit1Text edit1(*window.edit1());
    std::size_t skippedDirectories = 0;
    SearchRunInputs inputs{
        .comboText = window.searchText(),
        .caseSensitive = window.matchCase(),
        .fileList = window.fileList(),
        .setEdit1 = [&](const ShortString& path) { edit1.set(path); },
        .edit1 = [&] { return edit1.get(); },
        .rules = rulesOfThisRun(state),
        .reportSkippedDirectories = [&](std::size_t count) { skippedDirectories = count; },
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
    // The person learns of the directories left out before the hits of the
    // rest are listed.
    if (skippedDirectories > 0)
        MessageBoxes::current().showWarning(skippedDirectoriesText(skippedDirectories));
    openModal(frm_STREDIT, state);
}

} // namespace merivand
