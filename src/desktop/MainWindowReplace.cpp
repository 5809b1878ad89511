// The desktop window's replace: the 置換後の文字列 box and its history,
// the plan made on a worker thread and shown for confirming, the files
// ticked written on a worker thread, and the undo of the last replace.
#include "desktop/MainWindow.h"

#include "app/ProgramState.h"
#include "desktop/HitTableModel.h"
#include "desktop/ReplacePlanDialog.h"
#include "desktop/ReplaceSession.h"
#include "desktop/ReplaceTexts.h"
#include "desktop/SearchHistoryOrder.h"
#include "platform/CodePage.h"
#include "search/SearchHistoryFile.h"
#include "widgets/DisplayText.h"
#include "widgets/Guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace merivand {

namespace {

// Replaces the searched text in the listed files in steps, each a BackgroundTask begun by
// startTask: replaceClicked plans, writeTicked writes the files ticked in the dialog, and
// undoClicked puts them back. takeTaskState follows the task, frees the window at its end and
// calls the function given for that step. Results pass through the ReplaceSession: plan, then last
// and undo, then undone. The worker fills them, and the window reads them only after the task has
// ended. buildReplaceRow makes the session, so it has to run before the other steps.
QString utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string utf8Of(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The files of the hits, each once, in the order listed.
std::vector<std::string> filesOf(const std::vector<ListedHit>& hits)
{
    std::vector<std::string> files;
    std::set<std::string> seen;
    // The set only answers whether a file was seen; the vector keeps the order. Hits in a, b, a
    // give a, b.
    for (const ListedHit& hit : hits)
        if (seen.insert(hit.file).second)
            files.push_back(hit.file);
    return files;
}

} // namespace

void MainWindow::buildReplaceRow(QGridLayout& grid, int row)
{
    QWidget* fields = grid.parentWidget();
    replaceBox_ = new QComboBox(fields);
    replaceBox_->setObjectName("ReplaceBox");
    replaceBox_->setEditable(true);
    // Items come only from the replace history. Without this, Return in the box would add the
    // typed text as an item by itself.
    replaceBox_->setInsertPolicy(QComboBox::NoInsert);
    replaceBox_->setCompleter(nullptr);
    replaceBox_->setToolTip(QStringLiteral("正規表現では $1 ～ $9 と ${名前} がグループの文字列になります"));
    replaceButton_ = new QPushButton(QStringLiteral("置換(&Y)…"), fields);
    replaceButton_->setObjectName("ReplaceButton");
    replaceButton_->setAutoDefault(false);
    auto* label = new QLabel(QStringLiteral("置換後の文字列(&G):"), fields);
    label->setBuddy(replaceBox_);
    grid.addWidget(label, row, 0);
    grid.addWidget(replaceBox_, row, 1);
    grid.addWidget(replaceButton_, row, 2);
    replace_ = std::make_unique<ReplaceSession>();
    taskTimer_ = new QTimer(this);
    taskTimer_->setInterval(kTakeInterval);
    connectGuarded(replaceButton_, &QPushButton::clicked, this, &MainWindow::replaceClicked);
    // Return in the box does the same as the button.
    connectGuarded(replaceBox_->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::replaceClicked);
    connectGuarded(taskTimer_, &QTimer::timeout, this, &MainWindow::takeTaskState);
}

bool MainWindow::replacing() const
{
    // True from startTask until takeTaskState drops the task, so it covers planning, writing and
    // undoing alike. replace_ is tested first, as it is null until buildReplaceRow has run.
    return replace_ && replace_->task != nullptr;
}

std::string MainWindow::stateFileName(const char* name) const
{
    // Beside the kept window; without a home, nowhere.
    const std::string folder = keptWindowFile_.empty() ? stateFolderPath()
        : keptWindowFile_.rfind('/') == std::string::npos ? std::string(".")
                                                          : keptWindowFile_.substr(0, keptWindowFile_.rfind('/'));
    return folder.empty() ? folder : folder + "/" + name;
}

void MainWindow::restoreReplaceHistory()
{
    replace_->history = readSearchHistory(stateFileName("replace-history"));
    for (const std::string& s : newestFirst(replace_->history))
        replaceBox_->addItem(displayText(s));
    // Empty, none of the history chosen: Down brings the newest.
    replaceBox_->setCurrentIndex(-1);
    replaceBox_->setEditText(QString());
}

void MainWindow::addToReplaceHistory(const std::string& text)
{
    replace_->history = withSearched(std::move(replace_->history), text);
    // Clearing the box also clears what is typed in it, so the text is saved here and put back
    // after the list is rebuilt.
    const QString shown = replaceBox_->currentText();
    replaceBox_->clear();
    for (const std::string& s : newestFirst(replace_->history))
        replaceBox_->addItem(displayText(s));
    replaceBox_->setCurrentIndex(-1);
    replaceBox_->setEditText(shown);
    if (state_.start.desktop && !stateFileName("replace-history").empty())
        writeSearchHistory(stateFileName("replace-history"), replace_->history);
}

// Only one task may run at a time; the callers check replacing() first. The total serves only the
// progress text, and the finished function is called on the window's thread by takeTaskState.
void MainWindow::startTask(BackgroundTask::Work work, std::size_t total, const QString& doing,
                           std::function<void(bool stopped)> finished)
{
    replace_->total = total;
    replace_->doing = utf8Of(doing);
    replace_->finished = std::move(finished);
    // Saved before the label is overwritten with the progress; takeTaskState puts the hit count
    // back.
    replace_->countBefore = utf8Of(countLabel_->text());
    searchButton_->setEnabled(false);
    replaceButton_->setEnabled(false);
    undoButton_->setEnabled(false);
    countLabel_->setText(doing);
    stopButton_->show();
    replace_->task = std::make_unique<BackgroundTask>(std::move(work));
    taskTimer_->start();
}

void MainWindow::takeTaskState()
{
    if (!replacing())
        return;
    const BackgroundTask::State now = replace_->task->state();
    if (!now.finished) {
        // Reads like "置換中… 3 / 12 — name". The name is joined on after the numbers are filled in,
        // so a "%1" inside it stays as it is.
        countLabel_->setText(utf8(replace_->doing) + QStringLiteral(" %1 / %2 — ").arg(now.done).arg(replace_->total) +
                             displayText(now.current));
        return;
    }
    taskTimer_->stop();
    // Asked before the reset, which destroys the task. The reset in turn comes before the finished
    // function, which may then start another task.
    const bool stopped = replace_->task->stopRequested();
    replace_->task.reset();
    stopButton_->hide();
    searchButton_->setEnabled(true);
    replaceButton_->setEnabled(true);
    undoButton_->setEnabled(true);
    countLabel_->setText(utf8(replace_->countBefore));
    if (closeAfterRun_) {
        close();
        return;
    }
    // After a failure the finished function is not called, since the result it would read may not
    // have been made.
    if (now.failure)
        std::rethrow_exception(now.failure);
    // Taken out of the session before the call, so the function is not overwritten while it runs
    // if it leads to another startTask.
    std::exchange(replace_->finished, {})(stopped);
}

void MainWindow::replaceClicked()
{
    // An open plan dialog also blocks this: it was built from replace_->plan, which is cleared
    // below.
    if (search_ || replacing() || findChild<ReplacePlanDialog*>())
        return;
    if (model_->hits().empty()) {
        showNote(QStringLiteral("置換するには、先に検索してください"), {});
        return;
    }
    // The same text in two forms: UTF-8 for the replacing, program bytes for the history.
    const std::string replacement = utf8Of(replaceBox_->currentText());
    addToReplaceHistory(programBytes(replaceBox_->currentText()));
    // The root was opened when the search started and is empty if that failed.
    if (!replace_->root) {
        showNote(QStringLiteral("フォルダーを開けません: ") + displayText(running_.directory), {});
        return;
    }
    // The plan reads the files in UTF-8, whatever the program's code page.
    const TreeReplace asked{utf8Of(displayText(running_.searchText)), running_.matchCase, running_.rules, replacement,
                            replace_->searchedAt};
    std::vector<std::string> files = filesOf(model_->hits());
    // Counted before the list is moved into the work.
    const std::size_t total = files.size();
    replace_->plan.clear();
    auto work = [this, asked, files = std::move(files), root = replace_->root](BackgroundTask::Progress& progress,
                                                                              const std::atomic<bool>& stop) {
        // The progress goes by reference, so that the counts reach the object takeTaskState reads
        // from and not a copy.
        replace_->plan = planTree(root, files, asked, stop, std::ref(progress));
    };
    startTask(std::move(work), total, QStringLiteral("置換の準備中…"), [this](bool stopped) {
        // A plan cut short is never offered for confirming. Planning writes none of the files, so
        // nothing needs putting back.
        if (stopped)
            showNote(QStringLiteral("置換を中止しました。ファイルは書き換えていません"), {});
        else
            planMade();
    });
}

void MainWindow::planMade()
{
    auto* dialog = new ReplacePlanDialog(replace_->plan, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Read while the dialog still exists; it deletes itself after closing. If it is rejected,
        // nothing is written.
        const std::vector<std::size_t> ticked = dialog->ticked();
        guarded([&] { writeTicked(ticked); });
    });
    // open returns at once, so the window goes on handling events while the plan is shown.
    dialog->open();
}

void MainWindow::writeTicked(const std::vector<std::size_t>& ticked)
{
    std::vector<const PlannedFile*> chosen;
    // The pointers lead into replace_->plan, which must stay unchanged until the task ends.
    // replaceClicked, which clears it, returns while a task runs.
    for (std::size_t i : ticked)
        chosen.push_back(&replace_->plan[i]);
    const std::string undoFolder = stateFileName("undo");
    replace_->undo = undoFolder.empty() ? nullptr : UndoStore::open(undoFolder);
    // The store has to be there before the first file is written. Without it nothing is replaced,
    // since there would be no way back.
    if (!replace_->undo) {
        showNote(QStringLiteral("置換前の内容を残す場所を作れないため、置換しませんでした"),
                 undoFolder.empty() ? QString()
                                    : utf8(undoFolder + ": ") + QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The undo of the replace before ends here. If the worker fails without a result, last stays
    // empty and undoClicked does nothing.
    replace_->last.reset();
    undoButton_->hide();
    auto work = [this, chosen](BackgroundTask::Progress& progress, const std::atomic<bool>& stop) {
        replace_->last = rewriteTree(replace_->root, chosen, *replace_->undo, stop, std::ref(progress));
    };
    startTask(std::move(work), chosen.size(), QStringLiteral("置換中…"), [this](bool stopped) {
        replaceWritten(stopped);
    });
}

void MainWindow::replaceWritten(bool stopped)
{
    // Files the plan refused are reported with those that failed; the
    // ones the person unticked are not.
    std::vector<const PlannedFile*> refused;
    // A verdict of Untouched is no refusal, so those files are not reported.
    for (const PlannedFile& file : replace_->plan)
        if (!file.writable() && file.verdict.result != RewriteResult::Untouched)
            refused.push_back(&file);
    // last is set here: a worker that failed would have thrown in takeTaskState before this was
    // called.
    const ReplaceNote note = replaceNote(*replace_->last, refused, stopped);
    showNote(utf8(note.text), utf8(note.details));
    undoButton_->setVisible(replace_->last->written() > 0);
}

void MainWindow::undoClicked()
{
    if (search_ || replacing() || !replace_->last || !replace_->undo)
        return;
    replace_->undone.clear();
    auto work = [this](BackgroundTask::Progress& progress, const std::atomic<bool>& stop) {
        replace_->undone = undoTree(*replace_->last, *replace_->undo, stop, std::ref(progress));
    };
    startTask(std::move(work), replace_->last->written(), QStringLiteral("元に戻しています…"),
              [this](bool stopped) { undoDone(stopped); });
}

void MainWindow::undoDone(bool stopped)
{
    const ReplaceNote note = undoNote(replace_->undone, stopped);
    showNote(utf8(note.text), utf8(note.details));
    // What was put back is done; a file left as it was may be tried again.
    std::erase_if(replace_->last->files, [&](const RewrittenFile& file) {
        return std::any_of(replace_->undone.begin(), replace_->undone.end(), [&](const RewrittenFile& undone) {
            return undone.kept == file.kept && undone.outcome.result == RewriteResult::Written;
        });
    });
    undoButton_->setVisible(replace_->last->written() > 0);
}

} // namespace merivand
