#include "results/Tfrm_STREDIT.h"

#include "app/ProgramState.h"
#include "app/WindowReferences.h"
#include "results/DisplayCommand.h"
#include "results/EditorLaunch.h"
#include "results/ResultListLoad.h"
#include "ui_Tfrm_STREDIT.h"
#include "viewer/Tfrm_View.h"
#include "widgets/Fonts.h"
#include "widgets/Guard.h"
#include "widgets/LineList.h"
#include "widgets/ModalWindow.h"
#include "widgets/OuterFrame.h"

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

    guarded([this] { FormCreate(); });
}

Tfrm_STREDIT::~Tfrm_STREDIT() = default;

void Tfrm_STREDIT::FormCreate()
{
    loadResultList(state_, *ui_->LstBox_FindStr);
}

void Tfrm_STREDIT::Btn_EditClick()
{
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
