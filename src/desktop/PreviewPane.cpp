/*
 * Shows a hit's file at the hit line, with the found text marked. show opens the file as
 * FileLines, waits until the part around the hit has been read, and gives the lines to the list,
 * through DecodedLines where the encoding calls for it. placeHitLine then selects the line, and
 * does so again when the number of context lines changes. hitLine_ is 0 while no file is shown,
 * and placeHitLine then does nothing.
 */
#include "desktop/PreviewPane.h"

#include "platform/Errors.h"
#include "platform/HostFile.h"
#include "scan/HitSpans.h"
#include "viewer/DecodedLines.h"
#include "viewer/FileLines.h"
#include "widgets/DisplayText.h"
#include "widgets/LineList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace merivand {

namespace {

// The lines a preview waits for before it places the hit line: those up to
// the hit and its context, or the first few MiB of the file, whichever
// come first.  Lines further on are listed as they are found.
constexpr std::uint64_t kPreviewWaitBytes = std::uint64_t(8) << 20;

} // namespace

PreviewPane::PreviewPane(QWidget* parent)
    : QWidget(parent), list_(new LineList(this)), context_(new QSpinBox(this)), note_(new QLabel(this))
{
    list_->setObjectName("PreviewList");
    context_->setObjectName("ContextLines");
    note_->setObjectName("PreviewNote");
    list_->setLineNumbers(true);
    list_->setTabStops(true);
    context_->setRange(0, 50);
    context_->setValue(kDefaultContextLines);
    auto* contextLabel = new QLabel(QStringLiteral("前後の行数(&X):"), this);
    contextLabel->setBuddy(context_);

    auto* top = new QHBoxLayout;
    top->addWidget(note_, 1);
    top->addWidget(contextLabel);
    top->addWidget(context_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    setTabOrder(context_, list_); // in reading order: the box above the list
    connect(context_, &QSpinBox::valueChanged, this, [this] { placeHitLine(); });
}

PreviewPane::~PreviewPane() = default;

int PreviewPane::contextLines() const
{
    return context_->value();
}

void PreviewPane::setContextLines(int lines)
{
    context_->setValue(lines);
}

void PreviewPane::clear()
{
    list_->clear();
    lines_.reset();
    note_->clear();
    hitLine_ = 0;
}

void PreviewPane::show(const ListedHit& hit, const SearchRules& rules, const std::string& searchText, bool matchCase)
{
    clear();
    note_->setText(displayText(hit.file) + QStringLiteral(" : ") + QString::number(hit.line));
    list_->setEntryMarks(lineMarksOfRun(searchText, matchCase, rules));
    try {
        lines_ = std::make_shared<FileLines>(HostFile::openForReading(hit.path), rules);
    } catch (const ProgramError& error) {
        // The reason takes the place of the line number. clear() has left hitLine_ at 0, so a
        // later change of the context has no effect.
        note_->setText(displayText(hit.file) + QStringLiteral(" : ") + displayText(error.message()));
        return;
    }
    lines_->start();
    hitLine_ = hit.line;
    const std::int64_t wanted = hit.line + context_->maximum();
    lines_->waitUntil([&](std::int64_t found, std::uint64_t bytes) { return found > wanted || bytes >= kPreviewWaitBytes; });
    const FileEncoding encoding = lines_->lineEncoding();
    if (isShownConverted(encoding, rules.encoding))
        list_->showLines(std::make_shared<DecodedLines>(lines_, encoding, rules.encoding));
    else
        list_->showLines(lines_);
    placeHitLine();
}

void PreviewPane::placeHitLine()
{
    if (hitLine_ <= 0)
        return;
    const int entry = static_cast<int>(std::min<std::int64_t>(hitLine_ - 1, INT32_MAX));
    list_->select(entry);
    list_->showPendingEntries();
    const QModelIndex top = list_->model()->index(std::max(0, entry - context_->value()), 0);
    if (top.isValid())
        list_->scrollTo(top, QAbstractItemView::PositionAtTop);
}

} // namespace merivand
