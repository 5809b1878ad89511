#pragma once

#include <string>
#include <string_view>

namespace merivand {

// What the program is doing, named for the user (program code-page text,
// such as "ファイルの表示"), so that an error that reaches the user
// without a message of its own (memory running out) can say what it
// stopped.  Activities nest on each thread; one left by an exception is
// kept as the activity that failed, until failedActivity() takes it.
class Activity {
public:
    explicit Activity(std::string_view name);
    ~Activity();
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    // The innermost activity that an exception has left on this thread
    // since the last call, or the one under way now; empty for none.
    static std::string failedActivity();

private:
    std::string name_;
    Activity* outer_;
    int exceptionsAtStart_;
};

} // namespace merivand
