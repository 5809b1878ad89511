#pragma once

#include "search/SearchSession.h"
#include "scan/SearchRules.h"
#include "widgets/DisplayText.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>

class QLineEdit;

namespace Ui {
class Tfrm_QUARVEL;
}

namespace merivand {

struct ProgramState;
class TIniFile;

// The main window frm_QUARVEL, "検索ディレクトリ指定": drive, directory,
// search string with its history, the case option, Execute and Exit, and the
// Help menu.  Its controls come from Tfrm_QUARVEL.ui; its handlers call its
// session (SearchSession) and the core inside the guard.  The creation
// sequence runs in the constructor, so an error there is shown before the
// window opens.
class Tfrm_QUARVEL : public QMainWindow {
    Q_OBJECT
public:
    // `hostSettingsFile` names the settings file (host encoding) that the
    // creation sequence opens the settings object on.  `mountsPath` is the
    // mount table the drives come from.
    Tfrm_QUARVEL(ProgramState& state, std::string hostSettingsFile,
                 const std::string& mountsPath = "/proc/self/mounts", QWidget* parent = nullptr);
    ~Tfrm_QUARVEL() override;

    // What the search command takes from the window.
    SearchSession& session() { return session_; }
    // The text of ComboBox1 as program bytes, at most 255 of them.
    ShortString searchText() const;
    // The bytes of ComboBox1's text as it stands, before any cut.
    std::size_t searchTextBytes() const;
    // Throws EUnsearchableCharacter when ComboBox1 holds a character that
    // the code page has no form for: searchText() would hold "?" there.
    void requireSearchableText() const;
    // Sets the text of ComboBox1 (program bytes).
    void setSearchText(const ShortString& text);
    // CheckBox1 checked: letter case must match.
    bool matchCase() const;
    // The run's Regex and WholeWord as CheckBox2 (正規表現) and CheckBox3
    // (単語単位) choose them, where they are shown ([View] Desktop: set
    // from the [Search] keys as the window is created); elsewhere the keys
    // as read for the run.
    SearchRules chosenRules(SearchRules fromKeys) const;
    // The hidden Edit1, where the run puts each searched file's path.
    QLineEdit* edit1() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter on a focused push button presses it; Esc does nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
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

    void wireHandlers();
    void showPatternBoxes(const TIniFile& settings);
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

    SearchSession session_;
    std::unique_ptr<Ui::Tfrm_QUARVEL> ui_;
    bool patternBoxes_ = false; // CheckBox2 and CheckBox3 are shown
    // The bytes last put into ComboBox1, so that a text cut inside a
    // double-byte character reads back as the same bytes.
    ExactText shownText_;
};

} // namespace merivand
