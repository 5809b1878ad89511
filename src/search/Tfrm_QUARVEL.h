#pragma once

#include "app/WindowReferences.h"
#include "platform/DirectoryList.h"
#include "platform/DriveList.h"
#include "platform/FileList.h"
#include "platform/ShortString.h"
#include "widgets/DisplayText.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class Tfrm_QUARVEL;
}

namespace merivand {

class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class ProgressWatch;
struct ProgramState;

// The main window frm_QUARVEL, "検索ディレクトリ指定": drive, directory,
// search string with its history, the case option, Execute and Exit, and the
// Help menu.  Its controls come from Tfrm_QUARVEL.ui; its handlers call the
// core inside the guard.  The creation sequence runs in the constructor, so
// an error there is shown before the window opens.
class Tfrm_QUARVEL : public QMainWindow {
    Q_OBJECT
public:
    // The window's design places it at 276, 215 with an outer size of
    // 481 x 359.
    static constexpr int kLeft = 276;
    static constexpr int kTop = 215;
    static constexpr int kWidth = 481;
    static constexpr int kHeight = 359;

    // `hostSettingsFile` names the settings file (host encoding) that the
    // creation sequence opens the settings object on.  `mountsPath` is the
    // mount table the drives come from.
    Tfrm_QUARVEL(ProgramState& state, std::string hostSettingsFile,
                 const std::string& mountsPath = "/proc/self/mounts", QWidget* parent = nullptr);
    ~Tfrm_QUARVEL() override;

    // Handlers.  The Qt entry points (clicks, menu commands, focus, the
    // directory list's and the drive box's changes, the constructor) run
    // them inside the guard.
    void Btn_ExecClick();
    void DirLstBoxChange();
    void DrvCmbBoxChange();
    void FormCreate();
    void K2Click();
    void Btn_ExitClick();
    void ComboBox1Change();

    // What the search run and the tests take from the window.
    ProgramState& state() const { return state_; }
    // The text of ComboBox1 as program bytes, at most 255 of them.
    ShortString searchText() const;
    // Sets the text of ComboBox1 (program bytes).
    void setSearchText(const ShortString& text);
    // CheckBox1 checked: letter case must match.
    bool matchCase() const;
    FileList& fileList() { return fileList_; }
    DirectoryList& directoryList() { return directoryList_; }
    DriveList& driveList() { return drives_; }
    QLineEdit* edit1() const;
    QComboBox* comboBox1() const;
    QCheckBox* checkBox1() const;
    QLabel* lblDir() const;
    DirectoryListBox* dirLstBox() const;
    DriveComboBox* drvCmbBox() const;
    FileListBox* fileLstBox() const;
    // The file-name box (shown with the desktop behaviour): the file list's
    // mask, with a history of its own.
    QComboBox* cmbBoxFileName() const;
    // The program's window references.  The main window lives as long as
    // the program, so it holds them.
    WindowReferences& windows() { return windows_; }

    // The search run going on now, between beginSearch and endSearch.
    // Meanwhile Execute, Exit and the menu's commands do nothing, and a
    // close of the window stops the run first: endSearch then says so, and
    // the caller closes the window once the run is over.
    void beginSearch(ProgressWatch& watch);
    bool endSearch();
    bool searching() const { return search_ != nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter on a focused push button presses it; Esc does nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void wireHandlers();
    void setLblDir(const std::string& directory);
    bool entersComboBox1(QWidget* from, QWidget* to) const;
    // The bytes an entry of ComboBox1 stands for.
    ShortString comboEntry(int index) const;
    // [View] Desktop: Return in ComboBox1 searches, the file-name box, the
    // history kept across starts, the directory list growing with the window.
    void setUpDesktop();
    void loadSearchHistory();
    void saveSearchHistory() const;
    // The file-name box's text becomes the file list's mask.
    void applyFileNameBox();

    ProgramState& state_;
    std::string hostSettingsFile_;
    DriveList drives_;
    DirectoryList directoryList_;
    FileList fileList_;
    std::unique_ptr<Ui::Tfrm_QUARVEL> ui_;
    WindowReferences windows_;
    ProgressWatch* search_ = nullptr; // the run going on now
    bool closeAfterSearch_ = false;   // the window was closed while it went
    // Why the focus last came into ComboBox1: entered by Tab or Shift+Tab,
    // the box selects its whole text, as edit boxes do.
    Qt::FocusReason comboFocusReason_ = Qt::OtherFocusReason;
    // The bytes last put into ComboBox1, so that a text cut inside a
    // double-byte character reads back as the same bytes.
    ExactText shownText_;
};

} // namespace merivand
