#pragma once

#include "replace/TreePlan.h"

#include <QDialog>

#include <cstddef>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace merivand {

// The plan of a replace, for the person to confirm: each file (ticked
// when it may be written; one that may not says why, and cannot be
// ticked), under it each line before and after, the matches marked in
// both (a line longer than a row can show cut a little before its first
// match), and the count of what the ticked files take.  置換する accepts
// (not while nothing is ticked); the ticked files are then the ones to
// write.
class ReplacePlanDialog : public QDialog {
    Q_OBJECT
public:
    ReplacePlanDialog(const std::vector<PlannedFile>& plan, QWidget* parent);

    // The indexes in the plan of the files ticked now.
    std::vector<std::size_t> ticked() const;

private:
    void addFile(std::size_t index);
    void countTicked();

    const std::vector<PlannedFile>& plan_;
    QTreeWidget* tree_;
    QLabel* count_;
    QPushButton* confirm_;
    std::vector<QTreeWidgetItem*> files_;
};

} // namespace merivand
