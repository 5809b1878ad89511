#pragma once

#include "scan/Matcher.h"
#include "scan/ScanKernel.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace merivand {

// Finds the search string in raw bytes by the occurrence test of the run:
// byte for byte in case-sensitive mode; in case-insensitive mode the
// upper-cased search string against the upper-cased bytes, without making
// an upper-cased copy of the bytes.
//
// Candidates are filtered by two probe bytes of the search string, the two
// that are rarest in ordinary text, compared 64 positions at a time; only
// where both probes agree is the whole string compared.  As a matcher, each
// occurrence it finds is a match.
class NeedleFinder : public Matcher {
public:
    // The line ends the finder counts on its way: a CR only (the program's
    // own reading), or any of CR LF, a CR alone and an LF alone, CR LF once.
    enum class LineEnds { CarriageReturn, Any };

    // `needle` as typed; it must not be empty and must not hold 0x1A.
    NeedleFinder(std::string_view needle, bool caseSensitive, ScanKernel kernel = ScanKernel::Fastest,
        LineEnds lineEnds = LineEnds::CarriageReturn);

    std::size_t size() const { return needle_.size(); }
    std::size_t reach() const override { return needle_.size(); }

    // The first position p in [begin, end) where the search string occurs
    // or a 0x1A stands (the file ends there), or nullptr.  Bytes up to end -
    // 1 + size() are read: the caller makes sure they are there.  Adds to
    // `lineEnds` the number of line ends in [begin, p), or in [begin, end)
    // when it returns nullptr: the scan counts lines and looks for the end of
    // the file on the same pass over the bytes.  With LineEnds::Any a CR LF
    // counts at its LF and a CR at its own place only when no LF follows, so
    // the byte at p (or at end) is read as well.
    const char* find(const char* begin, const char* end, std::size_t& lineEnds) const override;
    std::size_t matchAt(const LineReader&, std::size_t) const override { return needle_.size(); }

    // True when the search string occurs at p (size() bytes read).
    bool occursAt(const char* p) const;

private:
    const char* findPortable(const char* begin, const char* end, std::size_t& lineEnds) const;
    const char* findVector(const char* begin, const char* end, std::size_t& lineEnds) const;

    std::string needle_; // upper-cased in case-insensitive mode
    // The occurrence test byte by byte: (b | fold_[i]) == folded_[i], where
    // fold_[i] is 0x20 for a letter in case-insensitive mode, so that both
    // of its cases agree, and 0 otherwise; folded_ is needle_ so folded.
    std::string fold_;
    std::string folded_;
    bool caseSensitive_;
    ScanKernel kernel_;
    LineEnds lineEnds_;
    // Probe i: the search-string byte at offset at, compared as (b | fold) ==
    // wanted.  fold is 0x20 for a letter in case-insensitive mode, where
    // both cases of the letter match, and 0 otherwise.
    struct Probe {
        std::size_t at = 0;
        unsigned char fold = 0;
        unsigned char wanted = 0;
    };
    Probe first_;
    Probe second_;
};

} // namespace merivand
