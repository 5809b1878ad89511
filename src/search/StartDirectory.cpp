/*
 * Cuts the default at its last slash and carries the tail over only when it holds a wildcard.
 */
#include "search/StartDirectory.h"

#include "platform/PathParts.h"

namespace merivand {

std::string startDirectoryText(std::string_view defaultDir, std::string_view directory)
{
    const std::size_t slash = defaultDir.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? defaultDir : defaultDir.substr(slash + 1);
    if (!hasWildcard(last))
        return std::string(directory);
    std::string text(directory);
    if (text.empty() || text.back() != '/')
        text += '/';
    return text + std::string(last);
}

} // namespace merivand
