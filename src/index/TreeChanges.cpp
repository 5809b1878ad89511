/*
 * Answers whether a path may differ from before by looking it up, and then each folder above it,
 * among the changed paths; joinRelative builds paths in the same form.
 */
#include "index/TreeChanges.h"

namespace merivand {

bool TreeChanges::mayHaveChanged(std::string_view relativePath) const
{
    if (everythingUnknown || paths.contains(std::string()))
        return true;
    // The path itself, then each folder above it, longest first.
    std::string_view path = relativePath;
    for (;;) {
        if (paths.contains(std::string(path)))
            return true;
        const auto slash = path.rfind('/');
        if (slash == std::string_view::npos)
            return false;
        // For "src/a/b.c" the lookups are "src/a/b.c", "src/a" and "src".
        path = path.substr(0, slash);
    }
}

std::string joinRelative(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty())
        path += '/';
    path += name;
    return path;
}

} // namespace merivand
