#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace merivand {

// What a search leaves out of the tree it walks, asked by the walk as it
// goes (src/exclude holds the program's one).  The walk tells it of each
// directory it has opened, the chosen one first, in the walk's depth-first
// order, then asks about that directory's names; a walk that comes back to
// a directory it entered before, to ask about more of its names, says so
// first.  All names are program code-page bytes.  Asked on one thread
// only.
class WalkFilter {
public:
    virtual ~WalkFilter() = default;

    // Whether names beginning with "." are listed and walked too.
    virtual bool listsHidden() const = 0;

    // The walk has opened the directory `path`, held open as `directoryFd`
    // until the walk leaves it, `depth` folders below the chosen one (0: the
    // chosen one, which starts the walk anew); the questions that follow
    // are about its names, until the next call.
    virtual void enter(std::size_t depth, const std::string& path, int directoryFd) = 0;
    // The walk is back in the directory it entered last at `depth`.
    virtual void returnTo(std::size_t depth) = 0;

    // Whether the file `name` of the directory entered last is searched, and
    // whether its subdirectory `name` is walked.  A name left out is
    // counted by the filter.
    virtual bool keepsFile(std::string_view name) = 0;
    virtual bool keepsFolder(std::string_view name) = 0;
};

} // namespace merivand
