#include "scan/LiteralSetFinder.h"

#include <algorithm>

namespace merivand {

LiteralSetFinder::LiteralSetFinder(
    const std::vector<std::string>& literals, bool caseSensitive, ScanKernel kernel, NeedleFinder::LineEnds lineEnds)
    : shortest_(literals.front().size()), longest_(literals.front().size())
{
    for (const std::string& literal : literals) {
        finders_.emplace_back(literal, caseSensitive, kernel, lineEnds);
        shortest_ = std::min(shortest_, literal.size());
        longest_ = std::max(longest_, literal.size());
    }
    next_.resize(finders_.size());
}

void LiteralSetFinder::startBlock()
{
    std::fill(next_.begin(), next_.end(), Next{});
}

// What a search from next.from to next.end found is what a search from
// `begin` to the same end finds, when begin lies between next.from and
// what was found (a search that found nothing found nothing from begin on).
bool LiteralSetFinder::holds(const Next& next, const char* begin, const char* end) const
{
    return next.end == end && next.from != nullptr && next.from <= begin
        && (next.found == nullptr || next.found >= begin);
}

const char* LiteralSetFinder::find(const char* begin, const char* end, std::size_t& lineEnds)
{
    if (finders_.size() == 1)
        return finders_.front().find(begin, end, lineEnds);
    std::size_t first = 0;
    for (std::size_t i = 0; i < finders_.size(); ++i) {
        if (!holds(next_[i], begin, end)) {
            std::size_t ends = 0;
            const char* found = finders_[i].find(begin, end, ends);
            next_[i] = {begin, end, found, ends};
        }
        const auto at = [&](std::size_t k) { return next_[k].found != nullptr ? next_[k].found : end; };
        if (at(i) < at(first))
            first = i;
    }
    if (next_[first].from == begin) {
        lineEnds += next_[first].lineEnds;
        return next_[first].found;
    }
    // The first one again, now counting the line ends on the way.
    return finders_[first].find(begin, end, lineEnds);
}

} // namespace merivand
