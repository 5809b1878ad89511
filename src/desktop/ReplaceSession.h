#pragma once

#include "desktop/BackgroundTask.h"
#include "platform/OpenDirectory.h"
#include "replace/TreePlan.h"
#include "replace/TreeRewrite.h"
#include "replace/UndoStore.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merivand {

// What the desktop window holds of its replaces: the replace box's
// history, the work under way, the plan being confirmed, and the last
// replace written, for its undo.
struct ReplaceSession {
    std::vector<std::string> history; // oldest first, as the history file keeps it
    std::unique_ptr<BackgroundTask> task;
    std::size_t total = 0;            // the files the task goes through
    std::string doing;                // what it does, for the status bar (UTF-8)
    std::string countBefore;          // the status bar's count, shown again at the end
    std::function<void(bool stopped)> finished; // called once the task has ended
    std::optional<timespec> searchedAt;         // when the search of the hits listed started
    // The folder searched, opened when the search started and held from
    // then on: the plan and the writing reach the files through it, never
    // through its path again.
    std::shared_ptr<const OpenDirectory> root;
    std::vector<PlannedFile> plan;
    std::unique_ptr<UndoStore> undo;
    std::optional<TreeRewrite> last;  // the last replace written
    std::vector<RewrittenFile> undone;
};

} // namespace merivand
