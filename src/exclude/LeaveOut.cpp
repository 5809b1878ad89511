/*
 * Decides for each file and folder of a walk whether the search leaves it out, and counts those it
 * does. The constructor reads the rules once; the walk then reports its place through enter() and
 * returnTo(), beginning with depth 0, and asks keepsFile() and keepsFolder() about names in that
 * place. Names come in the program's code page and are turned into host form before any test.
 */
#include "exclude/LeaveOut.h"

#include "exclude/ByteSize.h"
#include "exclude/DateBound.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>

namespace merivand {

namespace {

// The name's host form; a name of ASCII alone is its own.
std::string hostFormOf(std::string_view programName)
{
    if (std::all_of(programName.begin(), programName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(programName);
    return toHostName(programName).value_or(std::string(programName));
}

// An empty text means the key is not set and gives no limit; a text that `parse` refuses throws,
// so a mistyped limit is not silently dropped.
template <typename Value, typename Parse>
std::optional<Value> readKey(const std::string& text, const char* key, Parse parse)
{
    if (text.empty())
        return std::nullopt;
    std::optional<Value> value = parse(text);
    if (!value)
        throw LeaveOutError(programText("[Search] ") + programText(key) + programText(" の値 ") + text
                            + programText(" は読めません"));
    return value;
}

} // namespace

// Members are set in the order the class declares them, so with several unreadable values the
// error names MaxFileSize first, then ModifiedAfter, then ModifiedBefore.
LeaveOut::LeaveOut(const LeaveOutRules& rules)
    : ignoreFiles_(rules.ignoreFiles),
      hidden_(rules.hidden),
      maxFileSize_(readKey<std::uint64_t>(rules.maxFileSize, "MaxFileSize", parseByteSize)),
      modifiedAfter_(readKey<std::time_t>(rules.modifiedAfter, "ModifiedAfter", parseDateBound)),
      modifiedBefore_(readKey<std::time_t>(rules.modifiedBefore, "ModifiedBefore", parseDateBound))
{
    patterns_.addList(rules.exclude);
    for (const std::string& pattern : rules.excludeFiles)
        patterns_.addFilePattern(pattern);
    for (const std::string& pattern : rules.excludeFolders)
        patterns_.addFolderPattern(pattern);
}

std::unique_ptr<LeaveOut> LeaveOut::forRules(const LeaveOutRules& rules)
{
    return rules.areNone() ? nullptr : std::make_unique<LeaveOut>(rules);
}

void LeaveOut::check(const LeaveOutRules& rules)
{
    // Braces, because with parentheses this line would declare a variable named rules. The object
    // is destroyed at once.
    LeaveOut{rules};
}

void LeaveOut::enter(std::size_t depth, const std::string& path, int directoryFd)
{
    // Drops the folders at this depth and below before adding the new one. The descriptors are
    // only borrowed: they are not closed here and must stay open while the walk is in the folder.
    directories_.resize(std::min(depth, directories_.size()));
    directories_.push_back(directoryFd);
    if (!ignoreFiles_)
        return;
    // Only depth 0 creates the stack, from the full path; deeper folders need just their last
    // name.
    if (depth == 0)
        ignores_.emplace(hostFormOf(path), directoryFd);
    else if (ignores_)
        ignores_->enter(depth, hostFormOf(path.substr(path.rfind('/') + 1)), directoryFd);
}

void LeaveOut::returnTo(std::size_t depth)
{
    // Keeps the folder at `depth` as the last, where sizeOrDateReason() looks names up.
    directories_.resize(std::min(depth + 1, directories_.size()));
    if (ignores_)
        ignores_->returnTo(depth);
}

bool LeaveOut::keeps(Reason reason, LeftOutCount::Reasons& reasons)
{
    switch (reason) {
    case Reason::None:
        return true;
    case Reason::Name:
        ++reasons.name;
        break;
    case Reason::IgnoreFile:
        ++reasons.ignoreFile;
        break;
    case Reason::Size:
        ++reasons.size;
        break;
    case Reason::Date:
        ++reasons.date;
        break;
    }
    return false;
}

bool LeaveOut::keepsFile(std::string_view name)
{
    return keeps(fileReason(hostFormOf(name)), count_.files);
}

bool LeaveOut::keepsFolder(std::string_view name)
{
    const std::string host = hostFormOf(name);
    Reason reason = Reason::None;
    // The first reason found is the one counted, as in fileReason(); size and date are not asked
    // of folders.
    if (patterns_.leavesOutFolder(host))
        reason = Reason::Name;
    else if (ignores_ && ignores_->ignores(host, true))
        reason = Reason::IgnoreFile;
    return keeps(reason, count_.folders);
}

LeaveOut::Reason LeaveOut::fileReason(std::string_view hostName) const
{
    if (patterns_.leavesOutFile(hostName))
        return Reason::Name;
    if (ignores_ && ignores_->ignores(hostName, false))
        return Reason::IgnoreFile;
    // The file's status is asked for last, and only when a limit needs it, which spares a system
    // call per file otherwise.
    if (maxFileSize_ || modifiedAfter_ || modifiedBefore_)
        return sizeOrDateReason(hostName);
    return Reason::None;
}

LeaveOut::Reason LeaveOut::sizeOrDateReason(std::string_view hostName) const
{
    // A file that cannot be looked at is left to the run, which reports it
    // when it cannot be opened either.
    struct stat status {};
    // Flag 0 follows a symbolic link, so size and date are those of its target.
    if (directories_.empty() || ::fstatat(directories_.back(), std::string(hostName).c_str(), &status, 0) != 0)
        return Reason::None;
    if (maxFileSize_ && static_cast<std::uint64_t>(status.st_size) > *maxFileSize_)
        return Reason::Size;
    // Whole seconds only. With bounds 100 and 200, times 100 to 199 are kept, and 199.9 still
    // counts as 199.
    const std::time_t modified = status.st_mtim.tv_sec;
    if ((modifiedAfter_ && modified < *modifiedAfter_) || (modifiedBefore_ && modified >= *modifiedBefore_))
        return Reason::Date;
    return Reason::None;
}

} // namespace merivand
