#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace merivand {

class LineReader;

// What a scan looks for in a file's bytes, at one place for every kind of
// matcher: the literal finder (NeedleFinder), a check that wraps another
// (MatcherCheck: CharacterBoundary, WordBoundary), a matcher made per file
// for the file's own encoding.  (A pattern is matched line by line:
// MatchScanner.h.)
//
// A matcher meets each file first in startFile(), with the file's first
// block read: a matcher made per file (each file in its own encoding, the
// search string re-encoded for it) chooses there.
//
// Then the scan asks in two steps.  find() is the fast search over a whole
// stretch of the block: it skips everything that cannot begin a match and
// counts the line ends it passes on the way, so that lines are worked out
// only where a candidate turns up.  matchAt() then decides at a candidate,
// with the reader at hand: the bytes around it, where its line begins
// (LineReader::lineStart), character boundaries, the characters either
// side.
class Matcher {
public:
    static constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

    virtual ~Matcher() = default;

    // A new file begins; its first block is in the reader.
    virtual void startFile(const LineReader&) {}

    // The most bytes a match can cover, at most 255: find() reads up to this
    // many bytes from each candidate on.
    virtual std::size_t reach() const = 0;

    // The first candidate p in [begin, end), or a 0x1A there (the file ends
    // at it), or nullptr; a candidate never begins with a line end.  Adds to `lineEnds` the line ends in [begin, p),
    // or in [begin, end) when it returns nullptr, by the reader's rules; the
    // byte at p (or at end) may be read to tell a CR LF.  Bytes up to end - 1
    // + reach() are there to read.
    virtual const char* find(const char* begin, const char* end, std::size_t& lineEnds) const = 0;

    // The size of the match beginning at the candidate at index `at` of the
    // reader's bytes, or kNoMatch when there is none after all.
    virtual std::size_t matchAt(const LineReader& reader, std::size_t at) const = 0;
};

// A check around another matcher: the inner one finds the candidates, and
// the check's matchAt() decides on the matches the inner one gives.
class MatcherCheck : public Matcher {
public:
    explicit MatcherCheck(std::unique_ptr<Matcher> inner) : inner_(std::move(inner)) {}

    void startFile(const LineReader& reader) override { inner_->startFile(reader); }
    std::size_t reach() const override { return inner_->reach(); }
    const char* find(const char* begin, const char* end, std::size_t& lineEnds) const override
    {
        return inner_->find(begin, end, lineEnds);
    }

protected:
    const Matcher& inner() const { return *inner_; }

private:
    std::unique_ptr<Matcher> inner_;
};

} // namespace merivand
