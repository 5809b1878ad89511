#pragma once

#include "scan/Matcher.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace merivand {

// Words as a whole-word search takes them: word characters are the ASCII
// letters, digits and "_", and every character that is not ASCII (in Shift
// JIS the one-byte katakana too, so that a text makes the same words in
// either code page).  A byte that makes no character (a Shift JIS lead byte
// at the end of the file, a UTF-8 byte outside a well-formed sequence) is
// no word character.  A pattern takes the same rule into itself
// (PatternMatcher.h).

// True when a character begins at `at` of `line` (at == size() included);
// a line begins on a character.
bool isCharacterBoundary(std::string_view line, std::size_t at, bool utf8);

// The whole-word test around another matcher: a match of the inner one
// counts only when it begins and ends on character boundaries with no word
// character right before it and none right after it, in the reader's code
// page.
class WordBoundary : public Matcher {
public:
    explicit WordBoundary(std::unique_ptr<Matcher> inner) : inner_(std::move(inner)) {}

    void startFile(const LineReader& reader) override { inner_->startFile(reader); }
    std::size_t reach() const override { return inner_->reach(); }
    const char* find(const char* begin, const char* end, std::size_t& lineEnds) const override
    {
        return inner_->find(begin, end, lineEnds);
    }
    std::size_t matchAt(const LineReader& reader, std::size_t at) const override;

private:
    bool wordBefore(const LineReader& reader, std::size_t at) const;
    bool wordFrom(const LineReader& reader, std::size_t at) const;

    std::unique_ptr<Matcher> inner_;
};

} // namespace merivand
