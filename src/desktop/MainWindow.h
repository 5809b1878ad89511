#pragma once

#include "desktop/BackgroundSearch.h"
#include "desktop/BackgroundTask.h"
#include "desktop/DesktopRequest.h"
#include "desktop/KeptWindow.h"
#include "search/SearchSession.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGridLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;

namespace merivand {

class HitSortModel;
class HitTableModel;
class PreviewPane;
class ReplacePlanDialog;
struct ProgramState;
struct ReplaceSession;

// The desktop window ([View] Desktop): one window that searches, lists the
// hits, previews the selected one and opens it.  On top the search string
// with its history, the options, the file-name mask and the folder; below,
// the hits and the preview side by side in a splitter; the counts, notes
// and the progress in the status bar.  Everything is laid out with Qt's
// layouts and grows with the window.
//
// A search runs on a worker thread (BackgroundSearch) through `makeRun`;
// the window takes the hits found every kTakeInterval milliseconds, so the
// first ones show while the run goes on, and 中止 or Esc stops it.
//
// 置換 replaces in the files listed (MainWindowReplace.cpp): the plan of
// each file is made and shown first (ReplacePlanDialog), the files ticked
// there are written, and 元に戻す puts back what the last replace changed;
// each of these runs on a worker thread (BackgroundTask), with 中止.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using MakeRun = std::function<BackgroundSearch::Run(const DesktopRequest&)>;
    static constexpr int kTakeInterval = 50;

    // `hostSettingsFile` names the settings file (host encoding);
    // `keptWindowFile` where the last choices and the window's layout are
    // kept (empty: nowhere).
    MainWindow(ProgramState& state, std::string hostSettingsFile, MakeRun makeRun, std::string keptWindowFile,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The request the controls make now.
    DesktopRequest request() const;
    // Points the window at `directory` (program bytes; empty: where it
    // is) and brings it forward: another start of the program asked for it.
    void showDirectory(const std::string& directory);
    bool searching() const { return search_ != nullptr; }
    // A replace's plan, writing or undo is under way.
    bool replacing() const;
    const HitTableModel& hits() const { return *model_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildSearchFields();
    QWidget* buildOptions();
    QWidget* buildHitsAndPreview();
    void buildReplaceRow(QGridLayout& grid, int row);
    void buildStatusBar();
    void buildMenus();
    void wireHandlers();
    void startSession();
    void restoreKept();
    void keep() const;

    void searchClicked();
    void stopClicked();
    void takeFound();
    void finishRun(const BackgroundSearch::Taken& last);
    void browseClicked();
    void openClicked();
    void openFolderClicked();
    void copyClicked();
    void exportClicked();
    void currentHitChanged();
    void noteLinkClicked();
    void nextHit(int step);

    void replaceClicked();
    void undoClicked();
    void takeTaskState();
    void planMade();
    void writeTicked(const std::vector<std::size_t>& ticked);
    void replaceWritten(bool stopped);
    void undoDone(bool stopped);
    void startTask(BackgroundTask::Work work, std::size_t total, const QString& doing,
                   std::function<void(bool stopped)> finished);
    void restoreReplaceHistory();
    void addToReplaceHistory(const std::string& text);
    std::string stateFileName(const char* name) const;

    std::vector<std::size_t> selectedHits() const;
    int currentHit() const;
    void addToHistory(const std::string& text);
    void addToExclusions(const std::string& text);
    void showNote(const QString& text, const QString& details);
    void fitColumns();

    ProgramState& state_;
    SearchSession session_;
    MakeRun makeRun_;
    std::string keptWindowFile_;
    std::vector<std::string> history_; // oldest first, as the history file keeps it
    std::vector<std::string> exclusions_; // the 除外 box's history, newest first

    QComboBox* searchBox_ = nullptr;
    QCheckBox* caseBox_ = nullptr;
    QCheckBox* regexBox_ = nullptr;
    QCheckBox* wordBox_ = nullptr;
    QCheckBox* foldWidthBox_ = nullptr; // [Search] FoldWidth, then each search's
    QCheckBox* foldKanaBox_ = nullptr;  // [Search] FoldKana, likewise
    QCheckBox* indexBox_ = nullptr;     // [Search] Index at first, then as kept
    QComboBox* maskBox_ = nullptr;
    QComboBox* excludeBox_ = nullptr;
    QLineEdit* folderEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QTableView* table_ = nullptr;
    HitTableModel* model_ = nullptr;
    HitSortModel* sorted_ = nullptr;
    PreviewPane* preview_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QTimer* takeTimer_ = nullptr;
    QComboBox* replaceBox_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QTimer* taskTimer_ = nullptr;
    std::unique_ptr<ReplaceSession> replace_;

    std::unique_ptr<BackgroundSearch> search_;
    DesktopRequest running_; // the request of the run going on, or of the hits listed
    QElapsedTimer clock_;
    QString noteDetails_;
    bool closeAfterRun_ = false;
    bool columnsKept_ = false; // the columns' widths came from the last start
};

} // namespace merivand
