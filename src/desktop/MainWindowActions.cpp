// The desktop window's commands: the search and its run, opening, copying,
// exporting, the keys that work anywhere in the window.
#include "desktop/MainWindow.h"

#include "app/ProgramState.h"
#include "desktop/HandOverHit.h"
#include "desktop/HitTableModel.h"
#include "desktop/HitTexts.h"
#include "desktop/PreviewPane.h"
#include "desktop/ReplaceSession.h"
#include "index/LiveIndex.h"
#include "platform/CodePage.h"
#include "platform/DetachedStart.h"
#include "platform/Errors.h"
#include "results/EditorLaunch.h"
#include "viewer/Tfrm_View.h"
#include "widgets/DisplayText.h"
#include "widgets/Guard.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ModalWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace merivand {

namespace {

// Runs the window's commands: a search and its end, moving through the hits, opening, copying and
// exporting them. searchClicked starts a BackgroundSearch, takeFound moves its hits into the table
// model, and finishRun drops the search and writes the summary. While search_ is set or
// replacing() holds, no other run starts and closing is put off. Rows are counted in two ways, as
// sorted in the table and as stored in the model; currentHit and selectedHits turn the first into
// the second.
QString utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The folder of `path` (program bytes): everything before its last "/".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "b.txt" gives ".", "/b.txt" gives "/" (the part before that slash would be empty), and
    // "/a/b.txt" gives "/a".
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

// The checks come before the clearing, so a refused search leaves the old hits, the preview and
// running_ as they were.
void MainWindow::searchClicked()
{
    if (search_ || replacing())
        return;
    // Before anything is touched: a character without a form in the code
    // page would be searched for as "?".
    if (const std::optional<std::string> character = characterWithoutForm(searchBox_->currentText()))
        throw EUnsearchableCharacter(*character);
    DesktopRequest asked = request();
    if (asked.searchText.empty()) {
        showNote(QStringLiteral("検索する文字列を入力してください"), {});
        return;
    }
    addToHistory(asked.searchText);
    addToExclusions(asked.exclusions);
    keep();
    model_->clear();
    preview_->clear();
    showNote({}, {});
    // The first search that asks for the index makes it; state_ keeps it, so later searches are
    // given the same one.
    if (asked.useIndex) {
        if (!state_.liveIndex)
            state_.liveIndex = std::make_shared<LiveIndex>(std::string(), asked.indexMaxBytes);
        asked.liveIndex = state_.liveIndex;
    }
    // Kept as asked, so that openFolderClicked and replaceClicked work from the search that was
    // run, even if the fields have been edited since.
    running_ = asked;
    // Both are taken before the search starts and are passed to planTree later: a replace works on
    // the directory opened here.
    replace_->searchedAt = searchMoment();
    replace_->root = OpenDirectory::open(asked.directory);
    // These describe the hits about to be listed; currentHitChanged reads them, and finishRun
    // fills in whether the run was stopped.
    state_.listRules = asked.rules;
    state_.listRun = {asked.directory, ShortString(asked.searchText), asked.matchCase, false};
    clock_.start();
    countLabel_->setText(QStringLiteral("検索中…"));
    stopButton_->show();
    search_ = std::make_unique<BackgroundSearch>(makeRun_(asked));
    takeTimer_->start();
}

// The run is not dropped here. It stays set until takeFound or takeTaskState sees that it has
// finished, so the window still counts as busy until then.
void MainWindow::stopClicked()
{
    if (search_)
        search_->stop();
    if (replacing())
        replace_->task->stop();
}

void MainWindow::takeFound()
{
    if (!search_)
        return;
    BackgroundSearch::Taken taken = search_->take();
    // Worked out before append, which moves the hits away and makes the row count more than 0.
    const bool firstHits = model_->rowCount() == 0 && !taken.hits.empty();
    model_->append(std::move(taken.hits));
    // Done only when the list gets its first hits; later batches leave the selection and the
    // column widths alone.
    if (firstHits) {
        fitColumns();
        table_->selectRow(0);
    }
    // The last hits are already in the model here, so the counts in finishRun include them.
    if (taken.finished) {
        finishRun(taken);
        return;
    }
    countLabel_->setText(utf8(hitCountText(model_->hits().size(), model_->fileCount(),
                                           static_cast<double>(clock_.elapsed()) / 1000, false)) +
                         QStringLiteral(" — ") + displayText(taken.searching));
}

void MainWindow::finishRun(const BackgroundSearch::Taken& last)
{
    takeTimer_->stop();
    // Asked before the reset, which destroys the object that knows it.
    const bool stopped = search_->stopRequested();
    search_.reset();
    stopButton_->hide();
    const double seconds = static_cast<double>(clock_.elapsed()) / 1000;
    countLabel_->setText(utf8(hitCountText(model_->hits().size(), model_->fileCount(), seconds, stopped)));
    state_.listRun.stopped = stopped;
    const FoundHits::PassedOver& passed = last.passedOver;
    QString note = utf8(passedOverText(passed.unreadable, passed.binary));
    QString details = utf8(passedOverDetails(passed));
    // What the run left out by its rules, in one line after the rest.
    if (passed.leftOut.any()) {
        const QString leftOut = displayText(leftOutText(passed.leftOut));
        note += (note.isEmpty() ? QString() : QStringLiteral("。")) + leftOut;
        if (!details.isEmpty())
            details += QStringLiteral("\n") + leftOut;
    }
    if (model_->hits().empty())
        note = QStringLiteral("見つかりませんでした") + (note.isEmpty() ? QString() : QStringLiteral("。") + note);
    showNote(note, details);
    // search_ is empty by now, so closeEvent lets the window close this time.
    if (closeAfterRun_) {
        close();
        return;
    }
    // Thrown last: the label, the note and the buttons are settled and search_ is empty, so a new
    // search can start after a failure.
    if (last.failure)
        std::rethrow_exception(last.failure);
}

void MainWindow::showNote(const QString& text, const QString& details)
{
    noteDetails_ = details;
    // The link appears only if the details say more than the text. The text is escaped because it
    // is put together with HTML; a "<" in a file name would otherwise be read as a tag.
    if (text.isEmpty() || details.isEmpty() || details == text)
        noteLabel_->setText(text.toHtmlEscaped());
    else
        noteLabel_->setText(text.toHtmlEscaped() + QStringLiteral(" <a href=\"details\">詳細</a>"));
}

void MainWindow::noteLinkClicked()
{
    MessageBoxes::current().showNote(programBytes(noteDetails_));
}

// The model row of the current hit, or -1 without one. With sorting, the first row in the table
// may be any row of the model.
int MainWindow::currentHit() const
{
    const QModelIndex current = table_->currentIndex();
    return current.isValid() ? sorted_->mapToSource(current).row() : -1;
}

std::vector<std::size_t> MainWindow::selectedHits() const
{
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    // Sorted while the rows are still table rows, so the hits come out in the order seen, not in
    // the order clicked. Table rows 5 and 2 become 2 and 5, and only then the model rows behind
    // them.
    std::sort(rows.begin(), rows.end());
    for (std::size_t& row : rows)
        row = static_cast<std::size_t>(sorted_->mapToSource(sorted_->index(static_cast<int>(row), 0)).row());
    // With nothing selected, the current row counts as the selection; the result is empty only if
    // there is none either.
    if (rows.empty() && currentHit() >= 0)
        rows.push_back(static_cast<std::size_t>(currentHit()));
    return rows;
}

void MainWindow::currentHitChanged()
{
    const int row = currentHit();
    if (row < 0) {
        preview_->clear();
        return;
    }
    // The rules and text are those of the search that filled the list, not what the fields hold
    // now, so the marks fit the hits.
    preview_->show(model_->hits()[static_cast<std::size_t>(row)], state_.listRules, state_.listRun.searchString.bytes(),
                   state_.listRun.matchCase);
}

void MainWindow::nextHit(int step)
{
    const int rows = sorted_->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = table_->currentIndex();
    // The ends hold instead of wrapping: from row 9 of 10, a step of 1 stays on row 9. Without a
    // current row, either direction goes to the first.
    const int row = current.isValid() ? std::clamp(current.row() + step, 0, rows - 1) : 0;
    table_->selectRow(row);
    table_->scrollTo(sorted_->index(row, 0));
}

void MainWindow::openClicked()
{
    const int row = currentHit();
    if (row < 0 || search_)
        return;
    // The hit goes into state_ first, because the editor and the view are both given only state_.
    handOverHit(state_, model_->hits()[static_cast<std::size_t>(row)]);
    if (opensInEditor(state_))
        launchEditor(state_);
    else
        openModal(session_.windows().frm_View, state_);
}

void MainWindow::openFolderClicked()
{
    const int row = currentHit();
    // Without a current hit, the folder of the last search is opened.
    const std::string folder = row >= 0 ? folderOf(model_->hits()[static_cast<std::size_t>(row)].path)
                                        : running_.directory;
    const std::optional<std::string> host = toHostName(folder);
    // Nothing is started if the folder's name has no form on the host.
    if (host && !host->empty())
        startProgram({.program = "xdg-open", .arguments = {*host}, .workingDirectory = {}, .commandLine = "xdg-open " + folder});
}

void MainWindow::copyClicked()
{
    const std::string lines = grepLines(model_->hits(), selectedHits());
    if (lines.empty())
        return;
    // One hit copies as its line alone, as the result list copies it.
    const std::string text = lines.substr(0, lines.size() - (lines.back() == '\n' ? 1 : 0));
    QGuiApplication::clipboard()->setText(displayText(text));
}

void MainWindow::exportClicked()
{
    QString filter;
    const QString grepFilter = QStringLiteral("grep -n 形式 (*.txt)");
    const QString tsvFilter = QStringLiteral("TSV (*.tsv)");
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("書き出し"), QString(),
                                                      grepFilter + QStringLiteral(";;") + tsvFilter, &filter);
    // The path is empty when the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Either the filter or the ending is enough: "hits.TSV" is written as TSV under the grep
    // filter too. The model's hits are all exported, whatever is selected.
    const bool tsv = filter == tsvFilter || path.endsWith(QStringLiteral(".tsv"), Qt::CaseInsensitive);
    const std::string text = tsv ? tsvExport(model_->hits()) : grepExport(model_->hits());
    // Written beside the file and renamed over it: never half a file.
    QSaveFile file(path);
    // The first step that fails ends the chain. Without a successful commit, a file already at the
    // path keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !file.commit())
        showNote(QStringLiteral("書き出せませんでした: ") + path, file.errorString());
    else
        showNote(QStringLiteral("書き出しました: ") + path, {});
}

void MainWindow::browseClicked()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("検索するフォルダー"),
                                                             folderEdit_->text(),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty())
        folderEdit_->setText(chosen);
}

void MainWindow::showDirectory(const std::string& directory)
{
    // An empty directory only brings the window forward and leaves the folder field as it is.
    if (!directory.empty())
        folderEdit_->setText(displayText(directory));
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    searchBox_->setFocus();
    searchBox_->lineEdit()->selectAll();
}

void MainWindow::fitColumns()
{
    QHeaderView& header = *table_->horizontalHeader();
    // The line column comes first, because the file column's width is worked out from what it
    // leaves free.
    table_->resizeColumnToContents(HitTableModel::LineColumn);
    // As wide as the widest of the first files listed, with the cell's margins.
    int wanted = 0;
    // At most 1000 names are measured, which bounds the work on a long list; a longer name further
    // down may be cut.
    const std::size_t measured = std::min<std::size_t>(model_->hits().size(), 1000);
    for (std::size_t i = 0; i < measured; ++i)
        wanted = std::max(wanted, table_->fontMetrics().horizontalAdvance(displayText(model_->hits()[i].file)));
    wanted += 4 * table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 8;
    const int view = table_->viewport()->width();
    const int line = header.sectionSize(HitTableModel::LineColumn);
    const int minimum = header.minimumSectionSize() * 3;
    // Widths kept from the last start stay, as far as the text stays in view.
    const int file = columnsKept_ ? std::min(header.sectionSize(HitTableModel::FileColumn),
                                             hitColumnWidths(view, line, INT_MAX / 2, minimum).file)
                                  : hitColumnWidths(view, line, wanted, minimum).file;
    header.resizeSection(HitTableModel::FileColumn, file);
}

// During a run this is called twice: the first close is refused and asks the run to stop, the
// second comes from finishRun or takeTaskState.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (search_ || replacing()) {
        // The run ends first (a file being written, whole); the window
        // closes once it has.
        closeAfterRun_ = true;
        stopClicked();
        event->ignore();
        return;
    }
    keep();
    qApp->removeEventFilter(this);
    QMainWindow::closeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && (search_ || replacing())) {
        stopClicked();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        // Shift+F3 steps back, F3 alone steps forward.
        nextHit(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile() && QFileInfo(urls.front().toLocalFile()).isDir())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Qt delivers a drop only after the drag was accepted, so the test for a folder is left to
    // dragEnterEvent.
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return;
    folderEdit_->setText(urls.front().toLocalFile());
    event->acceptProposedAction();
}

// As a filter on the whole application this also sees keys meant for other windows, hence the test
// of window(). Returning true keeps the key from the focused widget.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Ctrl+C copies the selected hits wherever the focus is in the window.
    if (widget && widget->window() == this && key->matches(QKeySequence::Copy) && !selectedHits().empty()) {
        // Run through guarded, because Qt does not support exceptions leaving an event handler.
        guarded([this] { copyClicked(); });
        return true;
    }
    if (watched == table_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        guarded([this] { openClicked(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace merivand
