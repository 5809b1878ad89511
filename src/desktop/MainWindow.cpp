/*
 * Sets up the search window and turns its controls into a search request. The constructor builds
 * the widgets, connects them, fills them from the settings and then lays the state kept from the
 * last start over that, so the order of those steps decides which value wins. request() reads the
 * controls back, and keep() saves what it returns together with the layout. The two history
 * functions hold their lists in memory and rebuild the drop-down lists from them, leaving the text
 * being edited as it was.
 */
#include "desktop/MainWindow.h"

#include "app/ProgramState.h"
#include "desktop/HandOverHit.h"
#include "desktop/HitTableModel.h"
#include "desktop/HitTexts.h"
#include "desktop/MarkedTextDelegate.h"
#include "desktop/PreviewPane.h"
#include "desktop/ReplaceSession.h"
#include "desktop/SearchHistoryOrder.h"
#include "index/TreeIndex.h"
#include "platform/CodePage.h"
#include "platform/DetachedStart.h"
#include "results/EditorLaunch.h"
#include "search/SearchHistoryFile.h"
#include "settings/ReadIndexSettings.h"
#include "settings/ReadSearchRules.h"
#include "about/Tfrm_Virsion.h"
#include "viewer/Tfrm_View.h"
#include "widgets/DisplayText.h"
#include "widgets/Guard.h"
#include "widgets/ModalWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace merivand {

namespace {

// Qt's saved states are binary and may hold a line end, which would break the one-line-a-value
// file; as hex the byte 10 becomes "0a".
std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

QByteArray fromHex(const std::string& hex)
{
    return QByteArray::fromHex(QByteArray::fromStdString(hex));
}

} // namespace

MainWindow::MainWindow(ProgramState& state, std::string hostSettingsFile, MakeRun makeRun, std::string keptWindowFile,
                       QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      session_(state, std::move(hostSettingsFile), "/proc/self/mounts"),
      makeRun_(std::move(makeRun)),
      keptWindowFile_(std::move(keptWindowFile))
{
    setObjectName("DesktopWindow");
    setWindowTitle(QStringLiteral("Merivand 検索"));
    setAcceptDrops(true);
    // The order matters: the handlers need the widgets to exist, startSession() fills them from
    // the settings, and restoreKept() then overrides what the user had left otherwise. Run the
    // other way round, the settings would overwrite the kept choices.
    buildControls();
    wireHandlers();
    guarded([this] { startSession(); });
    restoreKept();
    restoreReplaceHistory();
    searchBox_->setFocus();
}

MainWindow::~MainWindow()
{
    // Both objects are ended here, while the window's members and child widgets all still exist.
    // Left to the members' own destruction, search_ would go only after running_, clock_ and
    // noteDetails_, which are declared after it. replace_ must be set by then, as it is
    // dereferenced without a test.
    search_.reset();
    replace_->task.reset();
}

void MainWindow::buildControls()
{
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->addWidget(buildSearchFields());
    // The stretch of 1 gives spare height to the hits and the preview; the search fields keep the
    // height they need.
    layout->addWidget(buildHitsAndPreview(), 1);
    setCentralWidget(centre);
    buildStatusBar();
    buildMenus();
    takeTimer_ = new QTimer(this);
    // Only the interval is set here; the timer is not started with the window.
    takeTimer_->setInterval(kTakeInterval);
    resize(1000, 700);
}

QWidget* MainWindow::buildSearchFields()
{
    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    auto label = [&](const QString& text, QWidget* buddy, int row) {
        auto* l = new QLabel(text, fields);
        // The buddy makes the label's Alt key move the focus to the control, since an edit box has
        // no caption of its own to carry one.
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
    };
    searchBox_ = new QComboBox(fields);
    searchBox_->setObjectName("SearchBox");
    searchBox_->setEditable(true);
    // Return must not add the typed text to the list: addToHistory() alone orders and fills it.
    // Without a completer, Qt does not finish a typed string from an older entry, which could
    // search for something other than what was typed.
    searchBox_->setInsertPolicy(QComboBox::NoInsert);
    searchBox_->setCompleter(nullptr);
    searchBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    searchButton_ = new QPushButton(QStringLiteral("検索(&S)"), fields);
    searchButton_->setObjectName("SearchButton");
    searchButton_->setDefault(true);
    label(QStringLiteral("検索する文字列(&T):"), searchBox_, 0);
    grid->addWidget(searchBox_, 0, 1);
    grid->addWidget(searchButton_, 0, 2);
    buildReplaceRow(*grid, 1);
    grid->addWidget(buildOptions(), 2, 1, 1, 2);

    maskBox_ = new QComboBox(fields);
    maskBox_->setObjectName("MaskBox");
    maskBox_->setEditable(true);
    maskBox_->setInsertPolicy(QComboBox::NoInsert);
    maskBox_->setCompleter(nullptr);
    label(QStringLiteral("ファイル名(&N):"), maskBox_, 3);
    grid->addWidget(maskBox_, 3, 1, 1, 2);

    // Names left out ([Search] Exclude): ";" between them, "/" after a folder's.
    excludeBox_ = new QComboBox(fields);
    excludeBox_->setObjectName("ExcludeBox");
    excludeBox_->setEditable(true);
    excludeBox_->setInsertPolicy(QComboBox::NoInsert);
    excludeBox_->setCompleter(nullptr);
    excludeBox_->setToolTip(QStringLiteral("検索しないファイル名とフォルダー名（; で区切る、フォルダーは名前の後に /）"));
    label(QStringLiteral("除外(&J):"), excludeBox_, 4);
    grid->addWidget(excludeBox_, 4, 1, 1, 2);

    folderEdit_ = new QLineEdit(fields);
    folderEdit_->setObjectName("FolderEdit");
    auto* folders = new QFileSystemModel(folderEdit_);
    // Completion offers folders only, hidden ones included. Model and completer belong to the edit
    // box and are deleted with it.
    folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    folders->setRootPath(QString());
    folderEdit_->setCompleter(new QCompleter(folders, folderEdit_));
    browseButton_ = new QPushButton(QStringLiteral("参照(&B)…"), fields);
    browseButton_->setObjectName("BrowseButton");
    label(QStringLiteral("フォルダー(&D):"), folderEdit_, 5);
    grid->addWidget(folderEdit_, 5, 1);
    grid->addWidget(browseButton_, 5, 2);
    grid->setColumnStretch(1, 1);
    return fields;
}

QWidget* MainWindow::buildOptions()
{
    auto* options = new QWidget(this);
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    caseBox_ = new QCheckBox(QStringLiteral("大文字/小文字を区別する(&C)"), options);
    caseBox_->setObjectName("CaseBox");
    regexBox_ = new QCheckBox(QStringLiteral("正規表現(&R)"), options);
    regexBox_->setObjectName("RegexBox");
    wordBox_ = new QCheckBox(QStringLiteral("単語単位(&W)"), options);
    wordBox_->setObjectName("WordBox");
    row->addWidget(caseBox_);
    row->addWidget(regexBox_);
    row->addWidget(wordBox_);
    foldWidthBox_ = new QCheckBox(QStringLiteral("全角/半角を区別しない(&Z)"), options);
    foldWidthBox_->setObjectName("FoldWidthBox");
    foldKanaBox_ = new QCheckBox(QStringLiteral("ひらがな/カタカナを区別しない(&K)"), options);
    foldKanaBox_->setObjectName("FoldKanaBox");
    indexBox_ = new QCheckBox(QStringLiteral("索引を使う(&V)"), options);
    indexBox_->setObjectName("IndexBox");
    indexBox_->setToolTip(QStringLiteral("フォルダーの索引を作り、検索する文字列を含みうるファイルだけを読みます(結果は同じです)"));
    row->addStretch(1);
    // The folds on a row of their own, below: their labels are long.
    auto* folds = new QHBoxLayout;
    folds->addWidget(foldWidthBox_);
    folds->addWidget(foldKanaBox_);
    folds->addWidget(indexBox_);
    folds->addStretch(1);
    column->addLayout(folds);
    return options;
}

QWidget* MainWindow::buildHitsAndPreview()
{
    auto* hits = new QWidget(this);
    auto* column = new QVBoxLayout(hits);
    column->setContentsMargins(0, 0, 0, 0);
    model_ = new HitTableModel(this);
    sorted_ = new HitSortModel(this);
    // The table shows the sorted model, not model_ itself, so a row of the view is not an index
    // into the hits once a sort is on; it has to be mapped back to the source first.
    sorted_->setSourceModel(model_);
    table_ = new QTableView(hits);
    table_->setObjectName("HitTable");
    table_->setModel(sorted_);
    table_->setSortingEnabled(true);
    // Turning sorting on sorts at once by the header's current column. Column -1 afterwards brings
    // back the order in which the hits were found, until the user clicks a header.
    table_->sortByColumn(-1, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->setWordWrap(false);
    // The view does not take ownership of a delegate, hence the table as its parent.
    table_->setItemDelegateForColumn(HitTableModel::TextColumn, new MarkedTextDelegate(table_));
    table_->verticalHeader()->hide();
    // One height for all rows, taken from the font, so that no row has to be measured: a font 17
    // pixels high gives rows of 23.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    auto* tableLabel = new QLabel(QStringLiteral("見つかった行(&I):"), hits);
    tableLabel->setBuddy(table_);
    column->addWidget(tableLabel);
    column->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    // `into` is a reference to the member pointer, so each call sets the member as well as adding
    // the button to the row.
    auto button = [&](QPushButton*& into, const QString& text, const char* name) {
        into = new QPushButton(text, hits);
        into->setObjectName(name);
        into->setAutoDefault(false);
        buttons->addWidget(into);
    };
    button(openButton_, QStringLiteral("開く(&O)"), "OpenButton");
    button(folderButton_, QStringLiteral("このフォルダを開く(&L)"), "OpenFolderButton");
    button(copyButton_, QStringLiteral("パスをコピー(&P)"), "CopyButton");
    button(exportButton_, QStringLiteral("書き出し(&E)…"), "ExportButton");
    buttons->addStretch(1);
    column->addLayout(buttons);

    preview_ = new PreviewPane(this);
    preview_->setObjectName("PreviewPane");
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("HitSplitter");
    splitter_->addWidget(hits);
    splitter_->addWidget(preview_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    // Dragging the handle can make either side small but not fold it away altogether.
    splitter_->setChildrenCollapsible(false);
    return splitter_;
}

void MainWindow::buildStatusBar()
{
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName("CountLabel");
    noteLabel_ = new QLabel(this);
    noteLabel_->setObjectName("NoteLabel");
    // Rich text lets a note hold a link, whose click goes to noteLinkClicked(). Plain text placed
    // in this label has to be escaped, or a "<" in it would be read as markup.
    noteLabel_->setTextFormat(Qt::RichText);
    stopButton_ = new QPushButton(QStringLiteral("中止"), this);
    stopButton_->setObjectName("StopButton");
    stopButton_->setAutoDefault(false);
    stopButton_->hide();
    // The undo of the last replace, while there is one.
    undoButton_ = new QPushButton(QStringLiteral("元に戻す(&U)"), this);
    undoButton_->setObjectName("UndoButton");
    undoButton_->setAutoDefault(false);
    undoButton_->hide();
    statusBar()->addWidget(countLabel_);
    statusBar()->addWidget(noteLabel_, 1);
    // Permanent widgets stay visible when the status bar shows a temporary message, which can
    // cover the two labels added before them.
    statusBar()->addPermanentWidget(undoButton_);
    statusBar()->addPermanentWidget(stopButton_);
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    connectGuarded(file->addAction(QStringLiteral("書き出し(&E)…")), &QAction::triggered, this,
                   &MainWindow::exportClicked);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("終了(&X)"));
    quit->setShortcut(QKeySequence::Quit);
    // The shortcut works while another window of the program is active, too. The action closes
    // this window rather than ending the application directly, so closeEvent() has its say.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    connectGuarded(help->addAction(QStringLiteral("バージョン情報(&A)")), &QAction::triggered, this,
                   [this] { openModal(session_.windows().frm_Virsion); });
}

void MainWindow::wireHandlers()
{
    connectGuarded(searchButton_, &QPushButton::clicked, this, &MainWindow::searchClicked);
    // Return in a text field starts a search just as the button does. The combo boxes have a line
    // edit to connect to only because they were made editable before this.
    connectGuarded(searchBox_->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::searchClicked);
    connectGuarded(maskBox_->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::searchClicked);
    connectGuarded(excludeBox_->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::searchClicked);
    connectGuarded(folderEdit_, &QLineEdit::returnPressed, this, &MainWindow::searchClicked);
    connectGuarded(stopButton_, &QPushButton::clicked, this, &MainWindow::stopClicked);
    connectGuarded(undoButton_, &QPushButton::clicked, this, &MainWindow::undoClicked);
    connectGuarded(takeTimer_, &QTimer::timeout, this, &MainWindow::takeFound);
    connectGuarded(browseButton_, &QPushButton::clicked, this, &MainWindow::browseClicked);
    connectGuarded(openButton_, &QPushButton::clicked, this, &MainWindow::openClicked);
    connectGuarded(folderButton_, &QPushButton::clicked, this, &MainWindow::openFolderClicked);
    connectGuarded(copyButton_, &QPushButton::clicked, this, &MainWindow::copyClicked);
    connectGuarded(exportButton_, &QPushButton::clicked, this, &MainWindow::exportClicked);
    connectGuarded(table_, &QTableView::doubleClicked, this, &MainWindow::openClicked);
    // The selection model came into being with setModel(). Giving the table another model would
    // replace it, and this connection would have to be made again.
    connectGuarded(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   &MainWindow::currentHitChanged);
    connectGuarded(noteLabel_, &QLabel::linkActivated, this, &MainWindow::noteLinkClicked);
    table_->installEventFilter(this);
    // The application's filter sees the events of all its objects, the table's included. An event
    // for the table can therefore reach eventFilter() twice with the same `watched`, first through
    // the application and then through the table's own filter, unless the first call consumes it.
    qApp->installEventFilter(this);
}

void MainWindow::startSession()
{
    // The settings are opened first because the reads below dereference state_.settings, and the
    // folder and mask are shown last, after the session has restored its start directory.
    session_.openSettings();
    session_.restoreStartDirectory();
    session_.formWorkFilePaths();
    const SearchRules keys = readSearchRules(*state_.settings);
    regexBox_->setChecked(keys.regex);
    wordBox_->setChecked(keys.wholeWord);
    foldWidthBox_->setChecked(keys.foldWidth);
    foldKanaBox_->setChecked(keys.foldKana);
    indexBox_->setChecked(readIndexSettings(*state_.settings).on);
    excludeBox_->setEditText(displayText(keys.leaveOut.exclude));
    // [View] ContextLines: the lines above the hit in the preview, at start;
    // the window's box changes it for the session.
    preview_->setContextLines(state_.settings->readInteger("View", "ContextLines", PreviewPane::kDefaultContextLines));
    folderEdit_->setText(displayText(session_.fileList().directory()));
    // The mask from the settings becomes a list entry, not just text, so it can still be picked
    // after restoreKept() has put a kept mask such as "*.cpp" in the box.
    maskBox_->addItem(displayText(session_.fileList().mask()));
    maskBox_->setCurrentIndex(0);
}

void MainWindow::restoreKept()
{
    history_ = readSearchHistory(state_.start.historyFile);
    // history_ is oldest first, as in its file; the list shows the newest on top.
    for (const std::string& s : newestFirst(history_))
        searchBox_->addItem(displayText(s));
    const KeptWindow kept = readKeptWindow(keptWindowFile_);
    // This has to follow the filling of the list, since the first entry added to an empty combo
    // box becomes its text.
    searchBox_->setEditText(displayText(kept.searchText));
    searchBox_->lineEdit()->selectAll();
    caseBox_->setChecked(kept.matchCase);
    // An unset option leaves the box as startSession() set it from the settings; a set one wins
    // even when it is false.
    if (kept.regex)
        regexBox_->setChecked(*kept.regex);
    if (kept.wholeWord)
        wordBox_->setChecked(*kept.wholeWord);
    if (kept.foldWidth)
        foldWidthBox_->setChecked(*kept.foldWidth);
    if (kept.foldKana)
        foldKanaBox_->setChecked(*kept.foldKana);
    if (kept.index)
        indexBox_->setChecked(*kept.index);
    if (!kept.mask.empty())
        maskBox_->setEditText(displayText(kept.mask));
    exclusions_ = kept.exclusionHistory;
    for (const std::string& s : exclusions_)
        excludeBox_->addItem(displayText(s));
    // An empty kept text leaves the box as [Search] Exclude has it.
    excludeBox_->setEditText(kept.exclusions.empty() ? excludeBox_->currentText() : displayText(kept.exclusions));
    // With nothing kept, the hex text is empty, Qt refuses the state, and the window keeps the
    // size that buildControls() gave it.
    restoreGeometry(fromHex(kept.geometry));
    splitter_->restoreState(fromHex(kept.splitter));
    // True only when Qt accepted the state, so columnsKept_ stays false at a first start or for a
    // damaged value.
    columnsKept_ = table_->horizontalHeader()->restoreState(fromHex(kept.header));
}

void MainWindow::keep() const
{
    if (keptWindowFile_.empty())
        return;
    // The choices are taken through request(), so they are kept as a search would use them: a mask
    // box left blank is kept as "*.*".
    const DesktopRequest now = request();
    // Designated initializers must follow the order in which KeptWindow declares its fields; a new
    // field goes in at the matching place. The folder is not among them.
    KeptWindow kept{.searchText = now.searchText,
                    .matchCase = now.matchCase,
                    .regex = now.rules.regex,
                    .wholeWord = now.rules.wholeWord,
                    .foldWidth = now.rules.foldWidth,
                    .foldKana = now.rules.foldKana,
                    .index = now.useIndex,
                    .mask = now.mask,
                    .exclusions = now.exclusions,
                    .exclusionHistory = exclusions_,
                    .geometry = hexOf(saveGeometry()),
                    .splitter = hexOf(splitter_->saveState()),
                    .header = hexOf(table_->horizontalHeader()->saveState())};
    writeKeptWindow(keptWindowFile_, kept);
}

// Reads the controls without changing anything, so it may be called at any time, before a search
// as well as when the state is kept. Displayed text is converted to program bytes on the way.
DesktopRequest MainWindow::request() const
{
    DesktopRequest request;
    request.directory = programBytes(folderEdit_->text().trimmed());
    // Not trimmed, unlike the folder, the mask and the exclusions: a space at either end is part
    // of what is searched for.
    request.searchText = ShortString(programBytes(searchBox_->currentText())).bytes();
    request.matchCase = caseBox_->isChecked();
    const QString mask = maskBox_->currentText().trimmed();
    request.mask = mask.isEmpty() ? std::string("*.*") : programBytes(mask);
    // The settings supply the whole set of rules first, and the boxes then replace their own; the
    // other rules stay as the settings have them. Assigning `rules` any later would undo the
    // boxes. Without settings the defaults are the base.
    request.rules = state_.settings ? readSearchRules(*state_.settings) : SearchRules{};
    request.rules.regex = regexBox_->isChecked();
    request.rules.wholeWord = wordBox_->isChecked();
    request.rules.foldWidth = foldWidthBox_->isChecked();
    request.rules.foldKana = foldKanaBox_->isChecked();
    // The box decides each search's Exclude, as the check boxes decide theirs.
    request.exclusions = programBytes(excludeBox_->currentText().trimmed());
    request.rules.leaveOut.exclude = request.exclusions;
    // The scan reads no code page: the rules tell it the program's.
    request.rules.encoding = Encoding::ofCodePage(activeCodePage());
    request.useIndex = indexBox_->isChecked();
    // The check box decides whether the index is used, but its size limit has no control and comes
    // from the settings, or from the default when there are none.
    request.indexMaxBytes = state_.settings ? readIndexSettings(*state_.settings).maxBytes : kDefaultIndexMaxBytes;
    return request;
}

void MainWindow::addToExclusions(const std::string& text)
{
    if (text.empty())
        return;
    // Erasing before inserting moves a repeated text to the front instead of listing it twice: a,
    // b, c with b used again becomes b, a, c. `text` must not refer to an element of exclusions_,
    // which these steps shift about.
    std::erase(exclusions_, text);
    exclusions_.insert(exclusions_.begin(), text);
    if (exclusions_.size() > kKeptExclusions)
        exclusions_.resize(kKeptExclusions);
    // clear() empties the edit text too, and the first entry added would take its place, so the
    // text is saved here and put back after the list is rebuilt.
    const QString shown = excludeBox_->currentText();
    excludeBox_->clear();
    for (const std::string& s : exclusions_)
        excludeBox_->addItem(displayText(s));
    // No entry is to count as chosen; the text set next stands for itself, whether or not it is in
    // the list.
    excludeBox_->setCurrentIndex(-1);
    excludeBox_->setEditText(shown);
}

void MainWindow::addToHistory(const std::string& text)
{
    // The old list is moved into the call and the result takes its place, so history_ must not be
    // read in between.
    history_ = withSearched(std::move(history_), text);
    const QString shown = searchBox_->currentText();
    searchBox_->clear();
    for (const std::string& s : newestFirst(history_))
        searchBox_->addItem(displayText(s));
    searchBox_->setCurrentIndex(-1);
    searchBox_->setEditText(shown);
    // The history file is written right here and not in keep(), which does not cover it. Without
    // state_.start.desktop the history lives only in memory.
    if (state_.start.desktop)
        writeSearchHistory(state_.start.historyFile, history_);
}

} // namespace merivand
