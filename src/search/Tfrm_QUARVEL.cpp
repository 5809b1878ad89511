#include "search/Tfrm_QUARVEL.h"
#include "widgets/DisplayText.h"

#include "ui_Tfrm_QUARVEL.h"

#include "about/Tfrm_Virsion.h"
#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "search/ProgressWatch.h"
#include "search/SearchCommand.h"
#include "search/SearchHistoryFile.h"
#include "search/StartDirectory.h"
#include "settings/TIniFile.h"
#include "widgets/DirectoryListBox.h"
#include "widgets/DriveComboBox.h"
#include "widgets/FileListBox.h"
#include "widgets/FocusedButton.h"
#include "widgets/Fonts.h"
#include "widgets/GrowWithWindow.h"
#include "widgets/Guard.h"
#include "widgets/ModalWindow.h"
#include "widgets/OuterFrame.h"
#include "widgets/ProgramIcon.h"
#include "workfiles/WorkFilePaths.h"

#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFocusEvent>

#include <utility>

namespace merivand {

namespace {

constexpr int kBytesRole = Qt::UserRole;
constexpr int kFontPixels = 16;

bool isSelfOrInside(const QWidget* widget, const QWidget* container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

} // namespace

Tfrm_QUARVEL::Tfrm_QUARVEL(ProgramState& state, std::string hostSettingsFile, const std::string& mountsPath,
                           QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      hostSettingsFile_(std::move(hostSettingsFile)),
      drives_(mountsPath),
      directoryList_(drives_),
      ui_(std::make_unique<Ui::Tfrm_QUARVEL>())
{
    ui_->setupUi(this);
    setWindowIcon(programIcon());

    // Font black, "ＭＳ ゴシック" 16 pixels for every control; the two lists
    // "ＭＳ 明朝".
    QPalette black = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        black.setColor(role, Qt::black);
    setPalette(black);
    setFont(designFont(faces::gothic, kFontPixels));
    ui_->DirLstBox->setFont(designFont(faces::mincho, kFontPixels));
    ui_->FileLstBox->setFont(designFont(faces::mincho, kFontPixels));

    OuterFrame::placeAsDesigned(*this, QRect(kLeft, kTop, kWidth, kHeight));

    directoryList_.setFileList(&fileList_);
    ui_->DirLstBox->attach(&directoryList_);
    ui_->FileLstBox->attach(&fileList_);
    ui_->DrvCmbBox->attach(&drives_, directoryList_.directory());
    // The search string is what was typed: no completion from the history
    // (Qt's default one completes inline and ignores letter case).
    ui_->ComboBox1->setCompleter(nullptr);
    ui_->ComboBox1->installEventFilter(this);
    wireHandlers();

    // The focus is on Btn_Exec, the first control of the tab order, when the
    // window opens.
    ui_->Btn_Exec->setFocus(Qt::OtherFocusReason);

    guarded([this] { FormCreate(); });
    if (state_.start.desktop)
        setUpDesktop();
}

void Tfrm_QUARVEL::setUpDesktop()
{
    QComboBox& masks = *ui_->CmbBox_FileName;
    masks.setCompleter(nullptr);
    masks.addItem(displayText(fileList_.mask()));
    masks.setCurrentIndex(0);
    ui_->Lbl_FileName->show();
    masks.show();
    connectGuarded(masks.lineEdit(), &QLineEdit::editingFinished, this, &Tfrm_QUARVEL::applyFileNameBox);
    connectGuarded(&masks, &QComboBox::activated, this, &Tfrm_QUARVEL::applyFileNameBox);

    followContainerSize(*ui_->centralwidget,
                        {{ui_->DirLstBox, Follow{.height = true}}, {ui_->DrvCmbBox, Follow{.bottom = true}}});
    loadSearchHistory();
}

void Tfrm_QUARVEL::applyFileNameBox()
{
    QComboBox& masks = *ui_->CmbBox_FileName;
    const QString shown = masks.currentText().trimmed();
    const std::string mask = shown.isEmpty() ? std::string("*.*") : programBytes(shown);
    if (masks.findText(displayText(mask), Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        masks.addItem(displayText(mask));
    masks.setEditText(displayText(mask));
    if (mask != fileList_.mask()) {
        fileList_.setMask(mask);
        fileList_.select(0);
    }
}

void Tfrm_QUARVEL::loadSearchHistory()
{
    for (const std::string& s : readSearchHistory(state_.start.historyFile))
        ui_->ComboBox1->addItem(displayText(s), QByteArray(s.data(), static_cast<int>(s.size())));
    ui_->ComboBox1->setCurrentIndex(-1);
    setSearchText(ShortString());
}

void Tfrm_QUARVEL::saveSearchHistory() const
{
    std::vector<std::string> strings;
    for (int i = 0; i < ui_->ComboBox1->count(); ++i)
        strings.push_back(comboEntry(i).bytes());
    writeSearchHistory(state_.start.historyFile, strings);
}

Tfrm_QUARVEL::~Tfrm_QUARVEL()
{
    // The focus moves while the controls go, and once more when the widget
    // base closes after this destructor: no more history walks.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The widgets go after the lists they show: let go of the lists first.
    ui_->DirLstBox->attach(nullptr);
    ui_->FileLstBox->attach(nullptr);
    ui_->DrvCmbBox->attach(nullptr, {});
    directoryList_.setFileList(nullptr);
}

void Tfrm_QUARVEL::wireHandlers()
{
    connectGuarded(ui_->Btn_Exec, &QPushButton::clicked, this, &Tfrm_QUARVEL::Btn_ExecClick);
    connectGuarded(ui_->Btn_Exit, &QPushButton::clicked, this, &Tfrm_QUARVEL::Btn_ExitClick);
    connectGuarded(ui_->K2, &QAction::triggered, this, &Tfrm_QUARVEL::K2Click);
    connectGuarded(ui_->K3, &QAction::triggered, this, &Tfrm_QUARVEL::Btn_ExitClick);
    connectGuarded(ui_->DirLstBox, &DirectoryListBox::directoryChanged, this, [this] {
        // The drive box shows the drive of the directory the list went to,
        // also when the list walked there from another drive.
        ui_->DrvCmbBox->followDirectory(directoryList_.directory());
        DirLstBoxChange();
    });
    connectGuarded(ui_->DrvCmbBox, &DriveComboBox::driveChanged, this, &Tfrm_QUARVEL::DrvCmbBoxChange);

    // The history walk runs each time the focus moves into ComboBox1 from
    // another control of this window.  Focus that comes back when the window
    // is activated again, or from the box's own drop-down list, does not
    // count: the box was the window's active control all along.
    connectGuarded(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        if (!entersComboBox1(from, to))
            return;
        ComboBox1Change();
        if (comboFocusReason_ == Qt::TabFocusReason || comboFocusReason_ == Qt::BacktabFocusReason)
            ui_->ComboBox1->lineEdit()->selectAll();
    });
}

bool Tfrm_QUARVEL::eventFilter(QObject* watched, QEvent* event)
{
    // The focus-in event reaches the box before the focus change is
    // announced, so the reason is known when the history walk runs.
    if (watched == ui_->ComboBox1 && event->type() == QEvent::FocusIn)
        comboFocusReason_ = static_cast<QFocusEvent*>(event)->reason();
    // With the desktop behaviour Return in the box searches.  The key
    // reaches the box once, whether the box or its line edit had it first.
    if (watched == ui_->ComboBox1 && state_.start.desktop && event->type() == QEvent::KeyPress &&
        isPlainEnter(*static_cast<QKeyEvent*>(event))) {
        guarded([this] {
            // The string searched joins the history as it does when the box
            // is entered next.
            ComboBox1Change();
            Btn_ExecClick();
        });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tfrm_QUARVEL::closeEvent(QCloseEvent* event)
{
    if (search_) {
        search_->stop();
        closeAfterSearch_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void Tfrm_QUARVEL::beginSearch(ProgressWatch& watch)
{
    search_ = &watch;
    closeAfterSearch_ = false;
}

bool Tfrm_QUARVEL::endSearch()
{
    search_ = nullptr;
    return std::exchange(closeAfterSearch_, false);
}

void Tfrm_QUARVEL::keyPressEvent(QKeyEvent* event)
{
    if (isPlainEnter(*event) && clickFocusedButton(*this)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool Tfrm_QUARVEL::entersComboBox1(QWidget* from, QWidget* to) const
{
    const QWidget* box = ui_->ComboBox1;
    return isSelfOrInside(to, box) && from && from->window() == this && !isSelfOrInside(from, box);
}

void Tfrm_QUARVEL::Btn_ExecClick()
{
    if (searching())
        return;
    runSearchCommand(*this);
}

void Tfrm_QUARVEL::DirLstBoxChange()
{
    fileList_.applyPath(directoryList_.directory());
    setLblDir(directoryList_.directory());
}

void Tfrm_QUARVEL::DrvCmbBoxChange()
{
    directoryList_.setDrive(ui_->DrvCmbBox->drive());
}

void Tfrm_QUARVEL::FormCreate()
{
    // 1, 2: the settings object on the settings file.  The host takes a
    // path of any length, so the name is not cut.  It is read by its host
    // name, which a path without a form in the code page keeps.
    state_.settingsFileName = programPathBytes(hostSettingsFile_);
    state_.settings.emplace(state_.settingsFileName, hostSettingsFile_);
    const TIniFile& settings = *state_.settings;

    // 3, 4: restore the start directory.
    // A directory named on the command line takes the place of DefaultDir
    // (keeping the mask that DefaultDir gives).
    const ShortString defaultDir = settings.readString("Default", "DefaultDir", "Error");
    std::optional<std::string> start;
    if (state_.start.directory)
        start = startDirectoryText(defaultDir.view(), programPathBytes(*state_.start.directory));
    else if (!(defaultDir == std::string_view("Error")))
        start = defaultDir.bytes();
    if (start) {
        directoryList_.setDirectory(*start);
        fileList_.applyPath(*start);
        ui_->DrvCmbBox->setDrive(directoryList_.drive());
    }

    // 5: the file index, and the hidden file list on its first entry.
    state_.fileIndex = 0;
    fileList_.select(0);
    ui_->FileLstBox->scrollToTop();

    // 6
    setLblDir(directoryList_.directory());

    // 7 to 10: the install directory and the three work-file paths.
    state_.paths = formWorkFilePaths(settings);
}

void Tfrm_QUARVEL::K2Click()
{
    if (searching())
        return;
    openModal(windows_.frm_Virsion);
}

void Tfrm_QUARVEL::Btn_ExitClick()
{
    if (searching())
        return;
    state_.settings.reset();
    close();
}

void Tfrm_QUARVEL::ComboBox1Change()
{
    QComboBox& box = *ui_->ComboBox1;
    const ShortString s = searchText();
    bool found = false;
    box.setCurrentIndex(0);
    state_.fileIndex = 0;
    while (box.currentIndex() == state_.fileIndex) {
        // The box's text now shows the selected entry.
        if (comboEntry(box.currentIndex()) == s)
            found = true;
        state_.fileIndex = static_cast<std::int16_t>(state_.fileIndex + 1);
        // Past the last entry nothing is selected (-1), which ends the walk.
        box.setCurrentIndex(box.currentIndex() + 1);
    }
    if (!found) {
        box.addItem(displayText(s.view()), QByteArray(s.data(), static_cast<int>(s.size())));
        // The first entry of an empty box becomes its selection on its own;
        // the walk leaves no entry selected.
        box.setCurrentIndex(-1);
    }
    setSearchText(s);
    if (!found && state_.start.desktop)
        saveSearchHistory();
}

ShortString Tfrm_QUARVEL::comboEntry(int index) const
{
    const QByteArray bytes = ui_->ComboBox1->itemData(index, kBytesRole).toByteArray();
    return ShortString(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

ShortString Tfrm_QUARVEL::searchText() const
{
    return shownText_.get(ui_->ComboBox1->currentText());
}

void Tfrm_QUARVEL::setSearchText(const ShortString& text)
{
    ui_->ComboBox1->setEditText(shownText_.set(text));
}

void Tfrm_QUARVEL::setLblDir(const std::string& directory)
{
    ui_->Lbl_Dir->setText(displayText(directory));
    ui_->Lbl_Dir->adjustSize(); // the label sizes itself to its text
}

bool Tfrm_QUARVEL::matchCase() const
{
    return ui_->CheckBox1->isChecked();
}

QLineEdit* Tfrm_QUARVEL::edit1() const { return ui_->Edit1; }
QComboBox* Tfrm_QUARVEL::comboBox1() const { return ui_->ComboBox1; }
QCheckBox* Tfrm_QUARVEL::checkBox1() const { return ui_->CheckBox1; }
QLabel* Tfrm_QUARVEL::lblDir() const { return ui_->Lbl_Dir; }
DirectoryListBox* Tfrm_QUARVEL::dirLstBox() const { return ui_->DirLstBox; }
DriveComboBox* Tfrm_QUARVEL::drvCmbBox() const { return ui_->DrvCmbBox; }
FileListBox* Tfrm_QUARVEL::fileLstBox() const { return ui_->FileLstBox; }
QComboBox* Tfrm_QUARVEL::cmbBoxFileName() const { return ui_->CmbBox_FileName; }

} // namespace merivand
