#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace merivand {

class OpenDirectory;

// What a search leaves out of the tree it walks, asked by the walk as it
// goes (src/exclude holds the program's one).  The walk tells it of each
// directory it has opened and listed, the chosen one first, in the walk's
// depth-first order, then asks about that directory's names.  All names
// are program code-page bytes.  Asked on one thread only.
class WalkFilter {
public:
    virtual ~WalkFilter() = default;

    // Whether names beginning with "." are listed and walked too.
    virtual bool listsHidden() const = 0;

    // The walk has opened `directory`, `depth` folders below the chosen one
    // (0: the chosen one), whose path is `path`; the questions that follow
    // are about its names, until the next call.
    virtual void enter(std::size_t depth, const std::string& path, const OpenDirectory& directory) = 0;

    // Whether the file `name` of the directory entered last is searched, and
    // whether its subdirectory `name` is walked.  A name left out is
    // counted by the filter.
    virtual bool keepsFile(std::string_view name) = 0;
    virtual bool keepsFolder(std::string_view name) = 0;
};

} // namespace merivand
