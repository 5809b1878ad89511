#include "search/Tfrm_Progress.h"

#include "search/ByteAmount.h"
#include "search/SearchProgress.h"
#include "ui_Tfrm_Progress.h"
#include "widgets/DisplayText.h"
#include "widgets/Fonts.h"
#include "widgets/Guard.h"
#include "widgets/NoMinimise.h"

#include <QFontMetrics>

namespace merivand {

namespace {

constexpr int kFontPixels = 16;

} // namespace

Tfrm_Progress::Tfrm_Progress(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::Tfrm_Progress>())
{
    ui_->setupUi(this);
    setFont(designFont(faces::gothic, kFontPixels));
    // The window is as large as its rows (the layout fixes its size), so a
    // row hidden leaves no gap.  The directory row only for a run that
    // walks directories.
    ui_->Label3->hide();
    ui_->Lbl_Directories->hide();
    connectGuarded(ui_->Btn_Stop, &QPushButton::clicked, this, &Tfrm_Progress::reject);
    ui_->Btn_Stop->setFocus();
    keepFromBeingMinimised(*this);
}

Tfrm_Progress::~Tfrm_Progress() = default;

void Tfrm_Progress::showProgress(const SearchProgress& progress)
{
    ui_->Lbl_Searched->setText(QString::number(progress.filesSearched));
    ui_->Lbl_Listed->setText(QString::number(progress.filesListed));
    ui_->Label3->setVisible(progress.walksDirectories);
    ui_->Lbl_Directories->setVisible(progress.walksDirectories);
    ui_->Lbl_Directories->setText(QString::number(progress.directories));
    ui_->Lbl_Hits->setText(QString::number(progress.hits));
    ui_->Lbl_Read->setText(QString::fromStdString(byteAmountText(progress.bytesRead)));
    // A long path keeps its start and its file name.
    const QFontMetrics metrics(ui_->Lbl_File->font());
    ui_->Lbl_File->setText(metrics.elidedText(displayText(progress.file), Qt::ElideMiddle, ui_->Lbl_File->width()));
    emit progressShown();
}

void Tfrm_Progress::reject()
{
    stopAsked_ = true;
}

} // namespace merivand
