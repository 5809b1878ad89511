#include "run/SearchSink.h"

#include "scan/PackedValues.h"

#include <cstring>
#include <vector>

namespace merivand {

namespace {

// A hit as EachHitSink keeps it between the scanning thread and the run's:
// its line in FormedHits::lines, the rest in FormedHits::locations as
// these fixed fields, then its spans.
struct KeptHit {
    std::int64_t lineNumber;
    std::uint64_t lineOffset;
    std::size_t spans;
};

} // namespace

void EachHitSink::form(const SearchedFile&, const Hit& hit, FormedHits& into) const
{
    into.lines.append(hit.line);
    appendBytes(into.locations, KeptHit{hit.lineNumber, hit.lineOffset, hit.spans.size()});
    for (const MatchSpan& span : hit.spans)
        appendBytes(into.locations, span);
    into.endHit();
}

void EachHitSink::deliver(const SearchedFile& file, const FormedHits& hits)
{
    std::vector<MatchSpan> spans;
    std::size_t line = 0;
    std::size_t at = 0;
    for (const FormedHits::End& end : hits.ends) {
        const auto kept = readBytes<KeptHit>(hits.locations, at);
        at += sizeof kept;
        spans.clear();
        for (std::size_t i = 0; i < kept.spans; ++i, at += sizeof(MatchSpan))
            spans.push_back(readBytes<MatchSpan>(hits.locations, at));
        hit(file, Hit{kept.lineNumber, kept.lineOffset, std::string_view(hits.lines).substr(line, end.line - line),
                      spans});
        line = end.line;
    }
}

} // namespace merivand
