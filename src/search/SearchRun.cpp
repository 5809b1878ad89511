#include "search/SearchRun.h"

#include "app/ProgramState.h"
#include "exclude/LeaveOut.h"
#include "platform/Activity.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "run/RunSearch.h"
#include "scan/PatternSearch.h"
#include "search/WorkFileSink.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace merivand {

namespace {

// A directory that could not be listed would otherwise be searched as
// empty and reported as "no hits".
void requireSearchableListing(const FileList& list)
{
    if (list.readError() != 0)
        throwInOutError(list.readError(), toHostName(list.directory()).value_or(std::string()));
}

} // namespace

// The main window's side of a run: each file's turn goes through Edit1 (its
// full path put there) and, in the end, the file list (its entry selected,
// the file index following it), and the hits go to the work files.
class WindowSink final : public WorkFileSink {
public:
    WindowSink(ProgramState& state, SearchRunInputs& inputs)
        : WorkFileSink(state), state_(state), inputs_(inputs), entries_(inputs.fileList.names().size())
    {
    }

    // Edit1 takes each path, and the file is opened by the path read back.
    // The file list and the file index are left alone while the run goes
    // on (on a thread of its own in the window): they are put on the file
    // where it ended once it has (endOn), as taking each turn in them would
    // have left them.
    void begin(std::size_t index, std::string& path) override
    {
        inputs_.setEdit1(path);
        path = inputs_.edit1();
        begun_ = index + 1;
    }

    // Puts the selection and the file index on file `at` of the run, at
    // `path`, where the run ended, and Edit1 too when that file's turn had
    // come: on several threads, the turns of later files came already.
    void endOn(std::size_t at, const std::string& path)
    {
        selectTurn(at);
        if (at < begun_ && at + 1 != begun_)
            inputs_.setEdit1(path);
    }

private:
    // The turns of the list's entries select them in turn; after the last,
    // nothing is selected and the file index is past the end.  Counted in an
    // int, so that a directory of more than 32,767 files is searched to its
    // end.
    void selectTurn(std::size_t index)
    {
        const int turn = static_cast<int>(std::min(index, entries_));
        state_.fileIndex = static_cast<std::int16_t>(turn);
        inputs_.fileList.select(turn);
    }

    ProgramState& state_;
    SearchRunInputs& inputs_;
    const std::size_t entries_;
    std::size_t begun_ = 0; // files whose turn has come
};

namespace {

// The request of the run over the file list: its directory, mask and
// names, the search string and the rules.  DataFile and JointFile are open
// then; a listed file that is one of them is passed over, or the run would
// read its own output.  PointerFile is only bound: it is searched like any
// other file.
SearchRequest requestOf(const ProgramState& state, const SearchRunInputs& inputs, const ShortString& searchString)
{
    SearchRequest request;
    request.directory = inputs.fileList.directory();
    request.mask = inputs.fileList.mask();
    request.open = inputs.fileList.listedDirectory();
    request.searchString = searchString.bytes();
    request.caseSensitive = inputs.caseSensitive;
    request.rules = inputs.rules;
    request.rules.encoding = Encoding::ofCodePage(activeCodePage());
    request.threads = inputs.threads;
    request.passOver = {state.dataFile.identity(), state.jointFile.identity()};
    request.index = inputs.index;
    return request;
}

// The observer is asked at each of the run's checkpoints, with the
// progress of that moment.
StopToken stopOf(SearchRunObserver* observer, const RunProgress& progress)
{
    if (!observer)
        return {};
    return StopToken([observer, &progress] { return observer->stopRequested(progress.snapshot()); });
}

} // namespace

SearchRunSteps::SearchRunSteps(ProgramState& state, SearchRunInputs& inputs) : state_(state), inputs_(inputs)
{
    state.fileIndex = 0;
    searchString_ = ShortString(inputs.comboText.view());
    inputs.fileList.select(0);
    if (searchString_.empty())
        return;

    SearchRules scanRules = inputs.rules;
    scanRules.encoding = Encoding::ofCodePage(activeCodePage());
    // An invalid pattern is reported before any work file is touched.
    if (scanRules.regex) {
        if (inputs.typedBytes > ShortString::kMax)
            throw PatternError(programText("正規表現が長すぎます（") + std::to_string(inputs.typedBytes)
                + programText(" バイト、") + std::to_string(ShortString::kMax) + programText(" バイトまで）"));
        PatternSearch(searchString_.view(), inputs.caseSensitive, scanRules);
    }
    LeaveOut::check(inputs.rules.leaveOut);
    requireSearchableListing(inputs.fileList);
    openWorkFiles(state);
    state.listRules = scanRules;
    request_ = requestOf(state, inputs, searchString_);
    // The run's own copy of the list's names: the window's thread may list
    // its directory anew while the files are searched on the other (a mask
    // typed into the file-name box applied as it loses the focus).
    names_ = inputs.fileList.names();
    leftOut_ = inputs.fileList.leftOut();
    request_.names = &names_;
    request_.leftOut = &leftOut_;
    request_.progress = &progress_;
    sink_ = std::make_unique<WindowSink>(state, inputs);
}

SearchRunSteps::~SearchRunSteps() = default;

SearchOutcome SearchRunSteps::search(const StopToken& stop)
{
    const Activity activity(programText("検索"));
    return runSearch(request_, *sink_, stop);
}

SearchRunResult SearchRunSteps::finish(const SearchOutcome& outcome)
{
    sink_->endOn(outcome.at, outcome.atPath);
    closeWorkFiles(state_, outcome);
    const SearchRunInputs& inputs = inputs_;
    if ((outcome.skippedDirectories > 0 || outcome.skippedFiles > 0) && inputs.reportSkipped)
        inputs.reportSkipped(outcome.skippedDirectories, outcome.skippedFiles, outcome.firstSkippedFiles);
    if (outcome.binaryFiles > 0 && inputs.reportBinary)
        inputs.reportBinary(outcome.binaryFiles);
    if (outcome.leftOut.any() && inputs.reportLeftOut)
        inputs.reportLeftOut(outcome.leftOut);
    return outcome.end == SearchOutcome::End::Completed ? SearchRunResult::Completed : SearchRunResult::Stopped;
}

SearchRunResult runSearch(ProgramState& state, SearchRunInputs& inputs)
{
    const Activity activity(programText("検索"));
    SearchRunSteps steps(state, inputs);
    if (steps.emptySearchString())
        return SearchRunResult::EmptySearchString;
    return steps.finish(steps.search(stopOf(inputs.observer, steps.progress())));
}

} // namespace merivand
