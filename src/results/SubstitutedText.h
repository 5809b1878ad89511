#pragma once

#include "platform/ArgumentSplit.h"
#include "platform/ShortString.h"

#include <string_view>
#include <vector>

namespace merivand {

// A text of the editor launch (the start parameters, a macro line) while
// its placeholders are replaced, together with the byte ranges that the
// inserted values occupy now, so that the start can keep each value inside
// its word.  The ranges follow every insertion, deletion and cut.
class SubstitutedText {
public:
    SubstitutedText() = default;
    explicit SubstitutedText(const ShortString& text) : text_(text) {}

    const ShortString& text() const { return text_; }
    const std::vector<LiteralRange>& insertedRanges() const { return inserted_; }

    // The substitution rule for one placeholder: find its first occurrence;
    // insert the value in front of it and cut at 255 bytes; find the
    // placeholder again from the start and delete its length there, unless
    // the cut removed it.  Only the first occurrence is replaced.
    void replaceFirst(std::string_view placeholder, std::string_view value);

    // The first `length` bytes, with the ranges that still lie in them.
    SubstitutedText prefix(std::size_t length) const;

private:
    void insertAt(std::size_t position, std::string_view value);
    void eraseAt(std::size_t position, std::size_t length);
    void cutAt(std::size_t length);
    void keepRangesBelow(std::size_t length);

    ShortString text_;
    std::vector<LiteralRange> inserted_; // invariant: begin <= end <= text_.size()
};

} // namespace merivand
