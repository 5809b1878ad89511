#include "about/Tfrm_Virsion.h"

#include "ui_Tfrm_Virsion.h"

#include "widgets/Fonts.h"
#include "widgets/Guard.h"
#include "widgets/NoMinimise.h"
#include "widgets/OuterFrame.h"
#include "widgets/ProgramIcon.h"

#include <QKeyEvent>
#include <QPixmap>

namespace merivand {

Tfrm_Virsion::Tfrm_Virsion(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::Tfrm_Virsion>())
{
    ui_->setupUi(this);
    setFont(designFont(faces::system, kFontPixels));
    setFixedSize(kClientWidth, kClientHeight); // a dialog frame: not sizeable
    setSizeGripEnabled(false);
    setWindowIcon(programIcon());
    OuterFrame::centreOnScreen(*this);
    keepFromBeingMinimised(*this);

    // The 32 x 32 icon drawn scaled to the image's 30 x 30.
    ui_->ProgramIcon->setPixmap(QPixmap::fromImage(programIconImage()));

    // The labels size themselves to their text.
    for (QLabel* label : {ui_->ProductName, ui_->Version, ui_->Copyright, ui_->Label1, ui_->Label2})
        label->adjustSize();

    ui_->OKButton->makeOkKind();
    connectGuarded(ui_->OKButton, &QPushButton::clicked, this, &Tfrm_Virsion::OKButtonClick);
    ui_->OKButton->setFocus(Qt::OtherFocusReason);
}

Tfrm_Virsion::~Tfrm_Virsion() = default;

void Tfrm_Virsion::OKButtonClick()
{
    close();
}

void Tfrm_Virsion::keyPressEvent(QKeyEvent* event)
{
    // No control reacts to Esc: the box stays open.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace merivand
