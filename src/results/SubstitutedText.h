#pragma once

#include "platform/ArgumentSplit.h"
#include "platform/ShortString.h"

#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// A text of the editor launch (the start parameters, a macro line) while
// its placeholders are replaced, together with the byte ranges that the
// inserted values occupy now, so that the start can keep each value inside
// its word.  The ranges follow every insertion, deletion and cut.
//
// The program's own text of it is a short string, cut at 255 bytes after
// each insertion (the command line it logs is formed from that); what the
// editor receives is the same rule with no cut, so that a long file name
// reaches it whole.
class SubstitutedText {
public:
    enum class Length { ShortString, Whole };

    SubstitutedText() = default;
    SubstitutedText(std::string_view text, Length length);

    const std::string& text() const { return text_; }
    const std::vector<LiteralRange>& insertedRanges() const { return inserted_; }

    // The substitution rule for one placeholder: find its first occurrence
    // in the template's own bytes; insert the value in front of it (and cut
    // at 255 bytes for a short string); delete the placeholder behind it,
    // unless the cut removed it.  Only the first occurrence is replaced.
    // The values inserted are never searched, nor a placeholder that a
    // value's bytes would make with the template's: a file named
    // "q'%LineNo%.txt" reaches the editor as it is named.  The placeholders
    // replaced in turn thus come out as one pass over the template would
    // give them.
    void replaceFirst(std::string_view placeholder, std::string_view value);

private:
    // The first occurrence of `placeholder` that no inserted value has a
    // byte (or its empty place) inside; npos when there is none.
    std::size_t findInTemplate(std::string_view placeholder) const;
    void insertAt(std::size_t position, std::string_view value);
    void eraseAt(std::size_t position, std::size_t length);
    void keepRangesBelow(std::size_t length);

    std::string text_;                   // invariant: at most limit_ bytes
    std::size_t limit_ = ShortString::kMax;
    std::vector<LiteralRange> inserted_; // invariant: begin <= end <= text_.size()
};

} // namespace merivand
