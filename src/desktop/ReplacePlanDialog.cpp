/*
 * Shows the plan as a tree, one top item for each file with its changed lines below, and lets the
 * person tick files. The text of a line and its byte spans pass through markedRow and cutLongRow,
 * and setMarked stores the result on the item as text and MarkedRangesRole data for the column's
 * delegate. Entry i of files_ belongs to entry i of plan_, and ticked() returns such indexes. The
 * plan is held by reference, so it must outlive the dialog unchanged.
 */
#include "desktop/ReplacePlanDialog.h"

#include "desktop/HitTableModel.h"
#include "desktop/MarkedTextDelegate.h"
#include "desktop/ReplaceTexts.h"
#include "widgets/DisplayText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace merivand {

namespace {

// The size goes along, so the view need not end in a null character.
QString utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A UTF-8 line as one row, every control character a visible mark (as
// listRowText shows them), and where its spans fall in the row.
std::pair<QString, QVariantList> markedRow(std::string_view line, std::vector<std::pair<std::size_t, std::size_t>> spans)
{
    // The walk below needs ascending spans that do not overlap: end - copied is unsigned and would
    // wrap if a span began before the place already copied.
    std::sort(spans.begin(), spans.end());
    QString row;
    QVariantList marks;
    std::size_t copied = 0;
    // Spans count UTF-8 bytes but marks count QChars, so each piece is converted on its own and
    // the row's size is read before and after it. For "あab" with the span 3 to 5, the first piece
    // adds one QChar and the mark becomes start 1, length 2.
    const auto add = [&](std::size_t end) {
        row += utf8(line.substr(copied, end - copied));
        copied = end;
    };
    for (const auto& [begin, end] : spans) {
        add(begin);
        const qsizetype first = row.size();
        add(end);
        marks.push_back(QPoint(static_cast<int>(first), static_cast<int>(row.size() - first)));
    }
    add(line.size());
    // Each replacement is one QChar for one QChar, so the marks found above stay right. A tab
    // (0x09) becomes U+2409; 0x7f lies outside that run and needs its own case.
    for (QChar& c : row)
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7f)
            c = QChar(0x2421);
    return {row, marks};
}

// The characters of a row shown at most: a longer line (a whole line of
// a file without line ends) shows from a little before its first mark,
// cut with "…" at either end, as a row of the plan can show no more.
constexpr qsizetype kShownCharacters = 1000;
constexpr qsizetype kBeforeFirstMark = 100;

void cutLongRow(QString& row, QVariantList& marks)
{
    if (row.size() <= kShownCharacters)
        return;
    // The front mark is the earliest, as markedRow sorted the spans. With a row of 8000 and a
    // first mark at 5000, the cut starts at 4900, shows up to 5900 and gets "…" at both ends.
    const qsizetype first = marks.isEmpty() ? 0 : std::max<qsizetype>(0, marks.front().toPoint().x() - kBeforeFirstMark);
    const QString head = first > 0 ? QStringLiteral("…") : QString();
    const bool tail = first + kShownCharacters < row.size();
    row = head + row.mid(first, kShownCharacters) + (tail ? QStringLiteral("…") : QString());
    QVariantList shown;
    for (const QVariant& mark : marks) {
        const QPoint m = mark.toPoint();
        // Marks are clipped to the part shown, and one wholly outside it ends up with begin >= end
        // and is dropped. The head's size shifts the rest past the leading "…": the mark at 5000
        // lands at 5000 - 4900 + 1 = 101.
        const qsizetype begin = std::max<qsizetype>(m.x(), first);
        const qsizetype end = std::min<qsizetype>(m.x() + m.y(), first + kShownCharacters);
        if (begin < end)
            shown.push_back(QPoint(static_cast<int>(begin - first + head.size()), static_cast<int>(end - begin)));
    }
    marks = shown;
}

void setMarked(QTreeWidgetItem& item, int column, std::string_view line,
    const std::vector<std::pair<std::size_t, std::size_t>>& spans)
{
    auto [row, marks] = markedRow(line, spans);
    cutLongRow(row, marks);
    item.setText(column, row);
    item.setData(column, HitTableModel::MarkedRangesRole, marks);
}

} // namespace

ReplacePlanDialog::ReplacePlanDialog(const std::vector<PlannedFile>& plan, QWidget* parent)
    : QDialog(parent), plan_(plan)
{
    setObjectName("ReplacePlanDialog");
    setWindowTitle(QStringLiteral("置換の確認"));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("ReplacePlanTree");
    tree_->setColumnCount(3);
    tree_->setHeaderLabels({QStringLiteral("ファイル / 行"), QStringLiteral("置換前"), QStringLiteral("置換後")});
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    // A view does not take ownership of its delegates, so the tree is made their parent to have
    // them deleted with it.
    tree_->setItemDelegateForColumn(1, new MarkedTextDelegate(tree_));
    tree_->setItemDelegateForColumn(2, new MarkedTextDelegate(tree_));
    for (std::size_t i = 0; i < plan_.size(); ++i)
        addFile(i);
    // The person cannot open or close items here, so the lines are seen only because this opens
    // each file once the tree is filled.
    tree_->expandAll();
    tree_->header()->resizeSection(0, 90);
    tree_->header()->resizeSection(1, 380);

    count_ = new QLabel(this);
    count_->setObjectName("ReplaceCountLabel");
    confirm_ = new QPushButton(QStringLiteral("置換する(&R)"), this);
    confirm_->setObjectName("ReplaceConfirmButton");
    confirm_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName("ReplaceCancelButton");
    for (QPushButton* button : {confirm_, cancel})
        button->setMinimumWidth(120);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(count_, 1);
    buttons->addWidget(confirm_);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(tree_, 1);
    column->addLayout(buttons);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only now, as filling the tree also emits itemChanged and countTicked uses count_
    // and confirm_. The direct call then gives the first count and button state.
    connect(tree_, &QTreeWidget::itemChanged, this, &ReplacePlanDialog::countTicked);
    countTicked();
    resize(900, 560);
}

// Must be called with 0, 1, 2 and so on: the item is appended to the tree and to files_, and
// `index` is also used as its row.
void ReplacePlanDialog::addFile(std::size_t index)
{
    const PlannedFile& file = plan_[index];
    auto* item = new QTreeWidgetItem(tree_);
    const QString name = displayText(file.file);
    // arg() applies to the literal alone, so a "%1" within a file's name is left as it is.
    item->setText(0, file.writable() ? name + QStringLiteral("（%1 箇所）").arg(file.replacements())
                                     : name + QStringLiteral(" — ") + utf8(rewriteReason(file.verdict)));
    item->setFlags(file.writable() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags);
    item->setCheckState(0, file.writable() ? Qt::Checked : Qt::Unchecked);
    files_.push_back(item);
    // The span is set on a row of the tree, so the item must already be in it. It lets the name
    // run across all the columns instead of the narrow first one.
    tree_->setFirstColumnSpanned(static_cast<int>(index), QModelIndex(), true);
    for (const PlannedLine& line : file.plan.lines) {
        auto* row = new QTreeWidgetItem(item);
        row->setFlags(file.writable() ? Qt::ItemIsEnabled : Qt::NoItemFlags);
        row->setText(0, QString::number(line.lineNumber));
        row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        std::vector<std::pair<std::size_t, std::size_t>> before;
        // The edits are kept for the whole file, so each line picks out its own; the work grows
        // with lines times edits.
        for (const LineEdit& edit : file.plan.edits)
            if (edit.lineNumber == line.lineNumber)
                before.emplace_back(edit.begin, edit.end);
        std::vector<std::pair<std::size_t, std::size_t>> after;
        for (const MatchSpan& span : line.replaced)
            after.emplace_back(span.begin, span.end);
        setMarked(*row, 1, line.before, before);
        setMarked(*row, 2, line.after, after);
    }
}

std::vector<std::size_t> ReplacePlanDialog::ticked() const
{
    // The indexes come out ascending. A file that may not be written is left out whatever its
    // check state.
    std::vector<std::size_t> ticked;
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (plan_[i].writable() && files_[i]->checkState(0) == Qt::Checked)
            ticked.push_back(i);
    return ticked;
}

// Runs on each item change and counts afresh from the check states, so no running total can drift
// from what is ticked.
void ReplacePlanDialog::countTicked()
{
    std::size_t replacements = 0;
    const std::vector<std::size_t> files = ticked();
    for (std::size_t i : files)
        replacements += plan_[i].replacements();
    count_->setText(utf8(planCountText(files.size(), replacements)));
    confirm_->setEnabled(!files.empty());
}

} // namespace merivand
