/*
 * Cuts a long hit line down to a window that keeps its first match in view.
 */
#include "scan/HitPiece.h"

#include "scan/TextRules.h"
#include "scan/WholeWord.h"

#include <algorithm>

namespace merivand {

std::string_view hitPiece(std::string_view line, MatchSpan first, bool utf8)
{
    if (first.end <= kLineMax)
        return line.substr(0, std::min(line.size(), kLineMax));
    const std::size_t m = std::min(first.end - first.begin, kLineMax);
    // Half the spare room goes before the match: one at [1000, 1005) starts the piece at 875.
    // Since first.end exceeds kLineMax here, this cannot go below zero.
    std::size_t start = first.begin - (kLineMax - m) / 2;
    while (start < first.begin && !isCharacterBoundary(line, start, utf8))
        ++start;
    std::size_t size = std::min(kLineMax, line.size() - start);
    if (size == kLineMax)
        while (start + size > first.begin + m && !isCharacterBoundary(line, start + size, utf8))
            --size;
    return line.substr(start, size);
}

} // namespace merivand
