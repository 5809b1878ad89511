/*
 * Loads the hit's file into the list twice: in the constructor, then from the event queue after
 * the first show. Both runs pass through FormCreate, which gives loadViewer the list and a title
 * setter. They share the referenced program state, which must outlive the window.
 */
#include "viewer/Tfrm_View.h"
#include "scan/HitSpans.h"
#include "widgets/DisplayText.h"

#include "app/ProgramState.h"
#include "ui_Tfrm_View.h"
#include "viewer/ViewerLoad.h"
#include "widgets/DesktopWindow.h"
#include "widgets/Fonts.h"
#include "widgets/Guard.h"
#include "widgets/LineList.h"
#include "widgets/OuterFrame.h"

#include <QMetaObject>

namespace merivand {

Tfrm_View::Tfrm_View(ProgramState& state, QWidget* parent)
    : FormWindow(parent), ui_(std::make_unique<Ui::Tfrm_View>()), state_(state)
{
    ui_->setupUi(this);
    keepButtonsFromBeingDefault();
    OuterFrame::placeAsDesigned(*this);
    setFont(designFont(faces::system, 13));
    ui_->LstBox_ViewFile->setFocus();

    connectGuarded(ui_->Button1, &QPushButton::clicked, this, &Tfrm_View::Button1Click);
    if (state_.start.desktop) {
        LineList& list = *ui_->LstBox_ViewFile;
        // Needs the designed geometry, so it comes after placeAsDesigned.
        showAsDesktopWindow(*this, list, {{ui_->Button1, Follow{.right = true, .bottom = true}}});
        list.setLineNumbers(true);
        list.setEntryMarks(lineMarksOfRun(state_.listRun.searchString.view(), state_.listRun.matchCase, state_.listRules));
    }

    guarded([this] { FormCreate(); });
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
Tfrm_View::~Tfrm_View() = default;

void Tfrm_View::FormCreate()
{
    // The title is set before the file is opened, so a failed open still names it; an empty
    // location leaves the title unchanged.
    loadViewer(state_, *ui_->LstBox_ViewFile,
               [this](const std::string& caption) { setWindowTitle(literalWindowTitle(displayText(caption))); });
    if (state_.start.desktop)
        centreHitLine();
}

void Tfrm_View::centreHitLine()
{
    LineList& list = *ui_->LstBox_ViewFile;
    const QModelIndex hit = list.model()->index(list.selectedIndex(), 0);
    // An index outside the model, as in an empty list, is invalid and scrolls nothing.
    if (hit.isValid())
        list.scrollTo(hit, QAbstractItemView::PositionAtCenter);
}

void Tfrm_View::Button1Click()
{
    close();
}

// The run at activation comes once per opening, right after the window has
// appeared: queued behind the show, so that it runs over the visible window.
void Tfrm_View::showEvent(QShowEvent* event)
{
    FormWindow::showEvent(event);
    if (activationRunQueued_)
        return;
    // Never reset, so hiding and showing the window again does not reload.
    activationRunQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            guarded([this] { FormCreate(); });
            emit activationLoadDone();
        },
        Qt::QueuedConnection);
}

} // namespace merivand
