/*
 * Measures the text once into running chunk edges, then answers each query with two binary
 * searches over them.
 */
#include "widgets/WideRow.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace merivand {

WideRow::WideRow(QString text, const QFontMetricsF& metrics) : text_(std::move(text))
{
    const qsizetype size = text_.size();
    double left = 0;
    // 2,500 characters give starts 0, 1024, 2048 and 2500. An empty text leaves the single closing
    // entry 0 in both lists, so width() has an element to read.
    for (qsizetype start = 0; start < size;) {
        const qsizetype end = std::min<qsizetype>(size, start + kChunkCharacters);
        chunkStarts_.push_back(start);
        chunkLefts_.push_back(left);
        left += metrics.horizontalAdvance(text_.mid(start, end - start));
        start = end;
    }
    chunkStarts_.push_back(size);
    chunkLefts_.push_back(left);
}

WideRow::Slice WideRow::slice(double from, double to) const
{
    // Chunk i covers [chunkLefts_[i], chunkLefts_[i + 1]).
    const auto firstEnd = std::upper_bound(chunkLefts_.begin() + 1, chunkLefts_.end(), from);
    // A chunk that begins exactly at `to` is left out: with edges 0, 100, 200, 250, the range
    // [100, 200) gives chunk 1 alone.
    const auto lastEnd = std::lower_bound(firstEnd, chunkLefts_.end(), to);
    if (firstEnd == chunkLefts_.end() || to <= from)
        return {};
    const auto first = static_cast<std::size_t>(std::distance(chunkLefts_.begin(), firstEnd) - 1);
    // When `to` lies past the whole width, lastEnd is end() and is pulled back to the closing
    // entry.
    const auto last = static_cast<std::size_t>(std::distance(chunkLefts_.begin(), std::min(lastEnd, chunkLefts_.end() - 1)));
    return {chunkStarts_[first], chunkStarts_[last] - chunkStarts_[first], chunkLefts_[first]};
}

} // namespace merivand
