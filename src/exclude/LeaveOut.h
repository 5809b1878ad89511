#pragma once

#include "exclude/IgnoreStack.h"
#include "exclude/LeaveOutRules.h"
#include "exclude/LeftOutCount.h"
#include "exclude/NamePatterns.h"
#include "platform/Errors.h"
#include "platform/WalkFilter.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

namespace merivand {

// A MaxFileSize, ModifiedAfter or ModifiedBefore that is no size or date;
// the message names the key and the text.
class LeaveOutError : public ProgramError {
public:
    using ProgramError::ProgramError;
};

// What a search leaves out by its LeaveOutRules, asked by the walk
// (platform/WalkFilter.h) for the chosen directory's files and those of
// every folder below: a name an Exclude pattern matches; with ignoreFiles,
// what the ignore files leave out (exclude/IgnoreStack.h); a file larger
// than maxFileSize bytes (a link counts as the file it leads to; a file of
// exactly that size is searched); a file last modified before
// modifiedAfter or at or after modifiedBefore.  Each file or folder left
// out is counted once, by the first of these reasons.  With hidden, names
// beginning with "." are listed too.
class LeaveOut : public WalkFilter {
public:
    // Throws LeaveOutError for a size or date it cannot read.
    explicit LeaveOut(const LeaveOutRules& rules);

    // Nothing when the rules leave nothing out (the walk is then the
    // program's own); throws as the constructor does.
    static std::unique_ptr<LeaveOut> forRules(const LeaveOutRules& rules);
    // Throws as the constructor does, and does nothing else.
    static void check(const LeaveOutRules& rules);

    bool listsHidden() const override { return hidden_; }
    void enter(std::size_t depth, const std::string& path, int directoryFd) override;
    void returnTo(std::size_t depth) override;
    bool keepsFile(std::string_view name) override;
    bool keepsFolder(std::string_view name) override;

    const LeftOutCount& count() const { return count_; }

private:
    enum class Reason { None, Name, IgnoreFile, Size, Date };
    // What leaves out the file `hostName` of the folder entered last.
    Reason fileReason(std::string_view hostName) const;
    Reason sizeOrDateReason(std::string_view hostName) const;
    // Counts a file or folder left out; false when it was (a reason).
    static bool keeps(Reason reason, LeftOutCount::Reasons& reasons);

    NamePatterns patterns_;
    bool ignoreFiles_ = false;
    bool hidden_ = false;
    std::optional<std::uint64_t> maxFileSize_;
    std::optional<std::time_t> modifiedAfter_;
    std::optional<std::time_t> modifiedBefore_;
    std::optional<IgnoreStack> ignores_;
    std::vector<int> directories_; // the folders entered, from the chosen one down to the one the walk is in
    LeftOutCount count_;
};

} // namespace merivand
