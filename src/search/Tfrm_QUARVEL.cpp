#include "search/Tfrm_QUARVEL.h"
#include "widgets/DisplayText.h"

#include "ui_Tfrm_QUARVEL.h"

#include "about/Tfrm_Virsion.h"
#include "app/ProgramState.h"
#include "search/SearchCommand.h"
#include "settings/ReadSearchRules.h"
#include "platform/Errors.h"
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

#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFocusEvent>

#include <utility>
#include <vector>

namespace merivand {

namespace {

constexpr int kBytesRole = Qt::UserRole;
constexpr int kFontPixels = 16;
constexpr int kLabelGap = 8;

bool isSelfOrInside(const QWidget* widget, const QWidget* container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

} // namespace

Tfrm_QUARVEL::Tfrm_QUARVEL(ProgramState& state, std::string hostSettingsFile, const std::string& mountsPath,
                           QWidget* parent)
    : QMainWindow(parent),
      session_(state, std::move(hostSettingsFile), mountsPath),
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

    OuterFrame::placeAsDesigned(*this);
    // The directory's label ends before the search string's.
    ui_->Lbl_Dir->setRoom(ui_->Label1->x() - kLabelGap - ui_->Lbl_Dir->x());

    ui_->DirLstBox->attach(&session_.directoryList());
    ui_->FileLstBox->attach(&session_.fileList());
    ui_->DrvCmbBox->attach(&session_.driveList(), session_.directoryList().directory());
    // The search string is what was typed: no completion from the history
    // (Qt's default one completes inline and ignores letter case).
    ui_->ComboBox1->setCompleter(nullptr);
    ui_->ComboBox1->installEventFilter(this);
    wireHandlers();

    // The focus is on Btn_Exec, the first control of the tab order, when the
    // window opens.
    ui_->Btn_Exec->setFocus(Qt::OtherFocusReason);

    guarded([this] { FormCreate(); });
    if (session_.state().start.desktop)
        setUpDesktop();
}

void Tfrm_QUARVEL::setUpDesktop()
{
    QComboBox& masks = *ui_->CmbBox_FileName;
    masks.setCompleter(nullptr);
    masks.addItem(displayText(session_.fileList().mask()));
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
    session_.setMask(mask);
}

void Tfrm_QUARVEL::loadSearchHistory()
{
    for (const std::string& s : session_.keptSearchStrings())
        ui_->ComboBox1->addItem(displayText(s), QByteArray(s.data(), static_cast<int>(s.size())));
    ui_->ComboBox1->setCurrentIndex(-1);
    setSearchText(ShortString());
}

void Tfrm_QUARVEL::saveSearchHistory() const
{
    std::vector<std::string> strings;
    for (int i = 0; i < ui_->ComboBox1->count(); ++i)
        strings.push_back(comboEntry(i).bytes());
    session_.keepSearchStrings(strings);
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
        ui_->DrvCmbBox->followDirectory(session_.directoryList().directory());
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
        if (session_.selectsWholeSearchText())
            ui_->ComboBox1->lineEdit()->selectAll();
    });
}

bool Tfrm_QUARVEL::eventFilter(QObject* watched, QEvent* event)
{
    // The focus-in event reaches the box before the focus change is
    // announced, so the reason is known when the history walk runs.
    if (watched == ui_->ComboBox1 && event->type() == QEvent::FocusIn)
        session_.noteSearchBoxFocus(static_cast<QFocusEvent*>(event)->reason());
    // With the desktop behaviour Return in the box searches.  The key
    // reaches the box once, whether the box or its line edit had it first.
    if (watched == ui_->ComboBox1 && session_.state().start.desktop && event->type() == QEvent::KeyPress &&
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
    if (session_.holdClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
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
    if (session_.running())
        return;
    runSearchCommand(*this);
}

void Tfrm_QUARVEL::DirLstBoxChange()
{
    session_.fileList().applyPath(session_.directoryList().directory());
    setLblDir(session_.directoryList().directory());
}

void Tfrm_QUARVEL::DrvCmbBoxChange()
{
    session_.directoryList().setDrive(ui_->DrvCmbBox->drive());
}

void Tfrm_QUARVEL::FormCreate()
{
    session_.openSettings(); // 1, 2
    if (session_.restoreStartDirectory()) // 3, 4
        ui_->DrvCmbBox->setDrive(session_.directoryList().drive());
    session_.selectFirstFile(); // 5
    ui_->FileLstBox->scrollToTop();
    setLblDir(session_.directoryList().directory()); // 6
    session_.formWorkFilePaths(); // 7 to 10
    showPatternBoxes(*session_.state().settings);
}

// The desktop's check boxes for patterns and whole words, under the case
// box, start as the [Search] keys have them.
void Tfrm_QUARVEL::showPatternBoxes(const TIniFile& settings)
{
    patternBoxes_ = session_.state().start.desktop;
    if (!patternBoxes_)
        return;
    const SearchRules keys = readSearchRules(settings);
    ui_->CheckBox2->setChecked(keys.regex);
    ui_->CheckBox3->setChecked(keys.wholeWord);
    ui_->CheckBox2->setVisible(true);
    ui_->CheckBox3->setVisible(true);
}

void Tfrm_QUARVEL::K2Click()
{
    if (session_.running())
        return;
    openModal(session_.windows().frm_Virsion);
}

void Tfrm_QUARVEL::Btn_ExitClick()
{
    if (session_.running())
        return;
    session_.closeSettings();
    close();
}

void Tfrm_QUARVEL::ComboBox1Change()
{
    QComboBox& box = *ui_->ComboBox1;
    // A text that cannot be searched for stays as typed, out of the
    // history, for the run to refuse by name.
    if (shownText_.characterWithoutForm(box.currentText()))
        return;
    const ShortString s = searchText();
    std::vector<ShortString> entries;
    for (int index = 0; index < box.count(); ++index)
        entries.push_back(comboEntry(index));
    const bool added = session_.walkHistory(entries, s);
    if (added)
        box.addItem(displayText(s.view()), QByteArray(s.data(), static_cast<int>(s.size())));
    // The walk leaves no entry selected (the first entry of an empty box
    // becomes its selection on its own).
    box.setCurrentIndex(-1);
    setSearchText(s);
    if (added)
        saveSearchHistory();
}

ShortString Tfrm_QUARVEL::comboEntry(int index) const
{
    const QByteArray bytes = ui_->ComboBox1->itemData(index, kBytesRole).toByteArray();
    return ShortString(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

ShortString Tfrm_QUARVEL::searchText() const
{
    return ShortString(shownText_.get(ui_->ComboBox1->currentText()));
}

std::size_t Tfrm_QUARVEL::searchTextBytes() const
{
    return shownText_.get(ui_->ComboBox1->currentText()).size();
}

void Tfrm_QUARVEL::requireSearchableText() const
{
    if (const std::optional<std::string> character = shownText_.characterWithoutForm(ui_->ComboBox1->currentText()))
        throw EUnsearchableCharacter(*character);
}

void Tfrm_QUARVEL::setSearchText(const ShortString& text)
{
    ui_->ComboBox1->setEditText(shownText_.set(text.view()));
}

void Tfrm_QUARVEL::setLblDir(const std::string& directory)
{
    ui_->Lbl_Dir->setPath(displayText(directory)); // sized to it, at most to its room
}

bool Tfrm_QUARVEL::matchCase() const
{
    return ui_->CheckBox1->isChecked();
}

SearchRules Tfrm_QUARVEL::chosenRules(SearchRules fromKeys) const
{
    if (patternBoxes_) {
        fromKeys.regex = ui_->CheckBox2->isChecked();
        fromKeys.wholeWord = ui_->CheckBox3->isChecked();
    }
    return fromKeys;
}

QLineEdit* Tfrm_QUARVEL::edit1() const
{
    return ui_->Edit1;
}

} // namespace merivand
