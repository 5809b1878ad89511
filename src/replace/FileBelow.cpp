/*
 * Walks a relative path down from an open folder, one openSubdirectory call per name, and keeps
 * the last name for the file itself.
 */
#include "replace/FileBelow.h"

#include "platform/CodePage.h"

#include <cerrno>

namespace merivand {

namespace {

bool isPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != "..";
}

} // namespace

std::optional<FileBelow> fileBelow(const std::shared_ptr<const OpenDirectory>& root, std::string_view relative)
{
    std::shared_ptr<const OpenDirectory> folder = root;
    // For "a/b/c.txt" this opens "a", then "b" inside it, and leaves "c.txt" in `relative`; "a//b"
    // stops at the empty second name with ENOENT.
    for (std::size_t slash; (slash = relative.find('/')) != std::string_view::npos;) {
        const std::string_view name = relative.substr(0, slash);
        if (!isPlainName(name)) {
            errno = ENOENT;
            return std::nullopt;
        }
        folder = folder->openSubdirectory(name);
        if (!folder)
            return std::nullopt;
        relative.remove_prefix(slash + 1);
    }
    const std::optional<std::string> host = toHostName(relative);
    if (!folder || !isPlainName(relative) || !host || host->empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    return FileBelow{folder, *host};
}

} // namespace merivand
