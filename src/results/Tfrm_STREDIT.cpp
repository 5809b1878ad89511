/*
 * Fills the result window from the last run's work files and carries out its commands on the
 * selected entry. The constructor sets up the widgets and signals first and loads the list last.
 * Position is what ties the data together: entry n of the list, read from the DataFile, is taken
 * to be record n of the JointFile. The columns, the copy command and the hand-over all rely on
 * that, so sorting or filtering the list alone would pair texts with the wrong files.
 */
#include "results/Tfrm_STREDIT.h"

#include "app/ProgramState.h"
#include "app/WindowReferences.h"
#include "results/DisplayCommand.h"
#include "results/EditorLaunch.h"
#include "results/ListedHits.h"
#include "results/ResultListLoad.h"
#include "scan/HitSpans.h"
#include "ui_Tfrm_STREDIT.h"
#include "viewer/Tfrm_View.h"
#include "widgets/DesktopWindow.h"
#include "widgets/DisplayText.h"
#include "widgets/Fonts.h"
#include "widgets/Guard.h"
#include "widgets/LineList.h"
#include "widgets/ModalWindow.h"
#include "widgets/OuterFrame.h"

#include <QClipboard>
#include <QGuiApplication>

namespace merivand {

Tfrm_STREDIT::Tfrm_STREDIT(ProgramState& state, WindowReferences& windows, QWidget* parent)
    : FormWindow(parent), ui_(std::make_unique<Ui::Tfrm_STREDIT>()), state_(state), windows_(windows)
{
    ui_->setupUi(this);
    keepButtonsFromBeingDefault();
    OuterFrame::placeAsDesigned(*this);
    setFont(designFont(faces::system, 13));
    ui_->Btn_Edit->setFocus();

    connectGuarded(ui_->Btn_Edit, &QPushButton::clicked, this, &Tfrm_STREDIT::Btn_EditClick);
    connectGuarded(ui_->Btn_Exit, &QPushButton::clicked, this, &Tfrm_STREDIT::Btn_ExitClick);
    connectGuarded(ui_->LstBox_FindStr, &LineList::listDoubleClicked, this, &Tfrm_STREDIT::Btn_EditClick);
    connectGuarded(ui_->LstBox_FindStr, &LineList::copyRequested, this, &Tfrm_STREDIT::copySelectedHit);
    if (state_.start.desktop)
        showAsDesktopWindow(*this, *ui_->LstBox_FindStr,
                            {{ui_->Btn_Edit, Follow{.right = true}}, {ui_->Btn_Exit, Follow{.right = true}}});

    // Comes after setupUi and the connections because the load writes into the list widget; the
    // guard keeps a failed load from ending the construction.
    guarded([this] { FormCreate(); });
}

// Defined here, where the Ui class is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
Tfrm_STREDIT::~Tfrm_STREDIT() = default;

void Tfrm_STREDIT::FormCreate()
{
    loadResultList(state_, *ui_->LstBox_FindStr);
    // Needs the loaded list, whose entry count goes into the caption; a load that throws skips
    // this step.
    if (state_.start.desktop)
        showColumnsAndCounts();
}

void Tfrm_STREDIT::showColumnsAndCounts()
{
    LineList& list = *ui_->LstBox_FindStr;
    const ListedHits listed = readListedHits(state_.paths.jointFile.view(), state_.listRun.directory);
    auto columns = std::make_shared<LineListModel::RowColumns>();
    for (const std::string& file : listed.files)
        columns->files.push_back(displayText(file));
    // Each row holds only an index into files, so a path shared by many hits is converted for
    // display once.
    for (const ListedHits::Hit& hit : listed.hits)
        columns->rows.push_back({hit.file, hit.line});
    list.setRowColumns(std::move(columns));
    list.setEntryMarks(lineMarksOfRun(state_.listRun.searchString.view(), state_.listRun.matchCase, state_.listRules));
    const std::string caption = resultCaption(static_cast<std::size_t>(list.count()), listed.files.size(),
                                              state_.listRun.stopped);
    setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void Tfrm_STREDIT::copySelectedHit()
{
    const int index = ui_->LstBox_FindStr->selectedIndex();
    // With no selection, or no record at that index below, the clipboard keeps its content.
    if (index < 0)
        return;
    const std::optional<std::string> location = readHitLocationAt(state_.paths.jointFile.view(), index);
    if (!location)
        return;
    // Record "/d/a.c,12" and entry "x = 1;" give "/d/a.c:12:x = 1;", with the path as recorded,
    // not shortened as in the column.
    const std::string line = grepLine(*location, ui_->LstBox_FindStr->entryText(index));
    QGuiApplication::clipboard()->setText(displayText(line));
}

void Tfrm_STREDIT::Btn_EditClick()
{
    // Only one of the two actions runs, and only after the hand-over has filled the record buffer
    // that launchEditor parses.
    runDisplayCommand(state_, ui_->LstBox_FindStr->selectedIndex(),
                      {.launchEditor = [&] { launchEditor(state_); },
                       .openViewer = [&] { openModal(windows_.frm_View, state_); }});
}

void Tfrm_STREDIT::Btn_ExitClick()
{
    ui_->LstBox_FindStr->clear();
    close();
}

} // namespace merivand
