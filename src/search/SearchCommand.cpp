#include "search/SearchCommand.h"
#include "widgets/DisplayText.h"

#include "app/ProgramState.h"
#include "platform/Activity.h"
#include "platform/CodePage.h"
#include "results/Tfrm_STREDIT.h"
#include "search/ProgressWatch.h"
#include "search/SearchRun.h"
#include "search/Tfrm_QUARVEL.h"
#include "index/KeptFreshIndex.h"
#include "index/LiveIndex.h"
#include "index/TreeIndex.h"
#include "settings/ReadIndexSettings.h"
#include "settings/ReadSearchRules.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ModalWindow.h"

#include <QLineEdit>

#include <optional>
#include <string>

#include <sys/stat.h>

namespace merivand {

namespace {

// The hidden Edit1 as the run uses it: the path put there reads back as the
// very same bytes, whatever their display form.  The run puts every searched
// file's path there; the widget is given only the last one, once the run is
// over (before anything else is shown): laying out a line edit's text for
// every one of many small files took several times as long as their search.
class Edit1Text {
public:
    explicit Edit1Text(QLineEdit& edit) : edit_(edit) {}
    ~Edit1Text() { show(); }
    Edit1Text(const Edit1Text&) = delete;
    Edit1Text& operator=(const Edit1Text&) = delete;

    void set(const std::string& path)
    {
        path_ = path;
        pending_ = true;
    }
    std::string get() const { return pending_ ? path_ : text_.get(edit_.text()); }

    // Gives the widget the path put there last, if it does not show it yet.
    void show()
    {
        if (pending_)
            edit_.setText(text_.set(path_));
        pending_ = false;
    }

private:
    QLineEdit& edit_;
    ExactText text_;
    std::string path_;
    bool pending_ = false; // path_ was put there and is not shown yet
};

// The run under the window's watch, its files searched on a thread of
// their own.  A close of the window during the run is carried out once the
// run has ended, whatever its outcome; `closed` then tells the caller to
// show nothing more.
SearchRunResult runWatched(Tfrm_QUARVEL& window, SearchRunInputs& inputs, bool& closed)
{
    const Activity activity(programText("検索"));
    ProgressWatch watch(window);
    window.session().beginRun(watch);
    struct EndRun {
        Tfrm_QUARVEL& window;
        bool& closed;
        ~EndRun()
        {
            if (window.session().endRun()) {
                closed = true;
                window.close();
            }
        }
    } endRun{window, closed};
    SearchRunSteps steps(window.session().state(), inputs);
    if (steps.emptySearchString())
        return SearchRunResult::EmptySearchString;
    const SearchOutcome outcome =
        watch.follow(steps.progress(), [&steps](const StopToken& stop) { return steps.search(stop); });
    return steps.finish(outcome);
}

// The run's rules are read anew at every click, so a change of the settings
// file applies from the next search on.
SearchRules rulesOfThisRun(const ProgramState& state)
{
    return state.settings ? readSearchRules(*state.settings) : SearchRules{};
}

// Whether the run wrote no hit line: its DataFile is empty.
bool wroteNoHits(const ProgramState& state)
{
    const std::optional<std::string> host = toHostName(state.paths.dataFile.view());
    struct stat status {};
    return host && ::stat(host->c_str(), &status) == 0 && status.st_size == 0;
}

} // namespace

std::string skippedText(std::size_t directories, std::size_t files, const std::vector<std::string>& firstFiles)
{
    std::string text = programText("読み込めない");
    if (directories > 0)
        text += programText("サブフォルダー ") + std::to_string(directories) + programText(" 個");
    if (directories > 0 && files > 0)
        text += programText("と");
    if (files > 0)
        text += programText("ファイル ") + std::to_string(files) + programText(" 個");
    text += programText("は検索しませんでした");
    for (const std::string& path : firstFiles)
        text += "\n" + path;
    if (!firstFiles.empty() && firstFiles.size() < files)
        text += "\n...";
    return text;
}

std::string binaryText(std::size_t files)
{
    return programText("バイナリファイル ") + std::to_string(files) + programText(" 個は検索しませんでした");
}

namespace {

// What a run passed over, as its reports told it, for the notes shown
// before its hits are listed.
struct PassedOverNotes {
    std::size_t skippedDirectories = 0;
    std::size_t skippedFiles = 0;
    std::vector<std::string> firstSkipped;
    std::size_t binaryFiles = 0;
    LeftOutCount leftOut;

    void takeReportsOf(SearchRunInputs& inputs)
    {
        inputs.reportSkipped = [this](std::size_t directories, std::size_t files,
                                   const std::vector<std::string>& firstFiles) {
            skippedDirectories = directories;
            skippedFiles = files;
            firstSkipped = firstFiles;
        };
        inputs.reportBinary = [this](std::size_t files) { binaryFiles = files; };
        inputs.reportLeftOut = [this](const LeftOutCount& count) { leftOut = count; };
    }
    // The person learns of what was left out before the hits of the rest
    // are listed.
    void show() const
    {
        if (skippedDirectories > 0 || skippedFiles > 0)
            MessageBoxes::current().showNote(skippedText(skippedDirectories, skippedFiles, firstSkipped));
        if (binaryFiles > 0)
            MessageBoxes::current().showNote(binaryText(binaryFiles));
        if (leftOut.any())
            MessageBoxes::current().showNote(leftOutText(leftOut));
    }
};

// What follows a run that was not refused: the notes, then the result list
// (with the desktop behaviour, a note instead when nothing was found).
void showOutcome(Tfrm_QUARVEL& window, const SearchRunInputs& inputs, SearchRunResult result,
                 const PassedOverNotes& notes)
{
    ProgramState& state = window.session().state();
    const bool desktop = state.start.desktop;
    state.listRun = {window.session().fileList().directory(), inputs.comboText, inputs.caseSensitive,
                     result == SearchRunResult::Stopped};
    // With the desktop behaviour a stopped run's list comes at once, its
    // caption saying it was stopped.
    if (result == SearchRunResult::Stopped && !desktop)
        MessageBoxes::current().showNote(programText("検索を中止しました。中止までに見つかった行を表示します。"));
    notes.show();
    if (desktop && wroteNoHits(state)) {
        MessageBoxes::current().showNote(programText(result == SearchRunResult::Stopped
                                                         ? "中止までに見つかった行はありません"
                                                         : "見つかりませんでした"));
        return;
    }
    WindowReferences& windows = window.session().windows();
    openModal(windows.frm_STREDIT, state, windows);
}

} // namespace

void runSearchCommand(Tfrm_QUARVEL& window)
{
    // Before anything is touched: a character without a form would be
    // searched for as "?".
    window.requireSearchableText();
    ProgramState& state = window.session().state();
    Edit1Text edit1(*window.edit1());
    SearchRunInputs inputs{
        .comboText = window.searchText(),
        .caseSensitive = window.matchCase(),
        .fileList = window.session().fileList(),
        .setEdit1 = [&](const std::string& path) { edit1.set(path); },
        .edit1 = [&] { return edit1.get(); },
        .threads = defaultSearchThreads(),
        .rules = window.chosenRules(rulesOfThisRun(state)),
        .typedBytes = window.searchTextBytes(),
    };
    PassedOverNotes notes;
    notes.takeReportsOf(inputs);
    const IndexSettings indexing = state.settings ? readIndexSettings(*state.settings) : IndexSettings{};
    std::optional<TreeIndex> index;
    std::optional<KeptFreshIndex> keptFresh;
    if (indexing.on) {
        if (!state.liveIndex)
            state.liveIndex = std::make_shared<LiveIndex>(std::string(), indexing.maxBytes);
        inputs.index = &keptFresh.emplace(index.emplace(std::string(), indexing.maxBytes), *state.liveIndex);
    }

    bool closed = false;
    const SearchRunResult result = runWatched(window, inputs, closed);
    edit1.show();
    if (closed)
        return;
    if (result == SearchRunResult::EmptySearchString) {
        MessageBoxes::current().showWarning(programText("検索文字を指定して下さい"));
        return;
    }
    showOutcome(window, inputs, result, notes);
}

} // namespace merivand
