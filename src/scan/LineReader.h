#pragma once

#include "scan/SearchRules.h"
#include "scan/TextRules.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// Reads one file's bytes in large blocks into one buffer, reused from file
// to file, and cuts them into lines by one SearchRules value: where a line
// ends (a CR, an LF right after it belonging to the line end; with
// anyLineEnd an LF alone too), that the file ends at its first 0x1A, and
// which bytes of a line are handed on (its first 255, or with wholeLine all
// of them, or a piece around a hit).
//
// Two ways to read: line by line (readLine, as the text channels do), or
// block by block for a scan that works lines out only where a candidate
// turns up (nextBlock and what follows it).  One file is read one way.
//
// The bytes come from any source, from any offset in a file: start() takes
// the function that reads them and the file offset of the first one, and
// the reader counts offsets and line ends from there.
class LineReader {
public:
    // Large enough that reading a file takes few calls of the host, small
    // enough that a block is still in the processor's cache when it is
    // searched right after being read (measured with bench/compare).
    static constexpr std::size_t kDefaultBlockSize = 64 * 1024;
    // How far back from a candidate its line's start is kept in the buffer:
    // when no line end lies within the 256 bytes in front of it, the line
    // began too early for the candidate to lie within its first 255 bytes.
    // The bytes in front of a candidate that a piece of its line and a
    // character test need lie there too.
    static constexpr std::size_t kLookBack = kLineMax + 1;
    // Bytes kept in front of each new block: the look-back of the
    // candidates still to be tested and the 255 bytes at the end that were
    // not tested yet because the line bytes after them had not been read.
    static constexpr std::size_t kCarry = kLookBack + kLineMax;

    // Reads up to `size` bytes into `into`: 0 at the end of the file,
    // kStopped to end the reading without that being the file's end.
    using ReadBlock = std::function<std::size_t(char* into, std::size_t size)>;
    static constexpr std::size_t kStopped = static_cast<std::size_t>(-1);

    // Lines held whole: block by block, the line the scan is in stays in the
    // buffer from its start, however long (with wholeLine, for a matcher
    // that takes the line whole), and searchedLine() gives it.
    enum class Holding { None, Lines };

    // `blockSize` is for tests that cut files at every possible place.
    explicit LineReader(
        const SearchRules& rules = {}, std::size_t blockSize = kDefaultBlockSize, Holding holding = Holding::None);

    const SearchRules& rules() const { return rules_; }
    // Changes the rules between two lines of a line-by-line reading.
    void setRules(const SearchRules& rules) { rules_ = rules; }

    // Starts a file: its bytes come from `read`, the first of them at file
    // offset `offset`, which is counted as the start of a line.
    void start(ReadBlock read, std::uint64_t offset = 0);

    // --- Line by line.  Each fetch is one call of `read`.

    // True when no line is left: the bytes are used up, or 0x1A is next
    // (it is never consumed, so the file stays at its end).
    bool atEnd();
    // The next line by the rules: its first 255 bytes, or all of them with
    // wholeLine, without its line end.
    std::string readLine();
    // The same into `line`, whose memory is kept for the next.
    void readLine(std::string& line);
    // Line by line without keeping the bytes, for a reader that keeps only
    // where lines are (the viewer's index): the next stretch of the line
    // being read, in the bytes fetched (valid until the next call), and how
    // it ends: at its line end, at the end of the bytes fetched (the line
    // goes on), or with the file (its end, or a 0x1A).  One fetch at most
    // per stretch, so that a line of any length comes as it is read.  A
    // line's first stretch begins where the line begins.
    struct Stretch {
        enum class Stop { LineEnd, Fetched, FileEnd };
        std::string_view bytes; // of the line, without its line end
        std::uint64_t offset = 0; // of bytes' first byte
        Stop stop = Stop::Fetched;
    };
    Stretch cutOn();
    // Whether the reading was stopped (`read` gave kStopped).
    bool stopped() const { return stopped_; }

    // --- Block by block.  Offsets named `at` are indices into bytes().

    // Retires what lies in front of the carry, keeping the line the scan
    // is in known, and reads the next block, calling `read` until the block
    // is full or the file ends.  False when the reading was stopped, or the
    // last block was read before.
    bool nextBlock();
    const char* bytes() const { return bytes_; }
    std::size_t fill() const { return fill_; }
    std::uint64_t base() const { return base_; }
    bool isLastBlock() const { return last_; }
    // Candidates at [tested(), searchEnd(reach)) are to be tested now: a
    // match of up to `reach` bytes from one of them has its line's bytes
    // after it read, or the file ends before.
    std::size_t tested() const { return tested_; }
    std::size_t searchEnd(std::size_t reach) const;
    // The candidates in front of `to` are dealt with, and `lineEnds` line
    // ends lie in front of it since tested().
    void pass(std::size_t to, std::size_t lineEnds);
    // The file ends at the 0x1A at `at`.
    void endFileAt(std::size_t at);

    // Moves the line the scan is in up to the one holding `at` (at or past
    // tested()), the line ends in front of `at` counted.
    void moveToLineOf(std::size_t at);
    // The line the scan is in: its file offset and its 1-based number.
    std::uint64_t lineStart() const { return lineStart_; }
    std::int64_t lineNumber() const { return lineEnds_ + 1; }
    // Whether `size` bytes from `at` lie within the first 255 bytes of the
    // line the scan is in.
    bool inLineHead(std::size_t at, std::size_t size) const { return base_ + at + size <= lineStart_ + kLineMax; }
    // The bytes of the line the scan is in that are handed on for the
    // match of `size` bytes at `at`: the line's first 255 when the match
    // lies within them, else a piece of at most 255 bytes around it, cut on
    // character boundaries.
    std::string_view hitLine(std::size_t at, std::size_t size) const;
    // Moves past the rest of the line the scan is in, to its line end or as
    // far as bytes are read, and ends the file at a 0x1A on the way; the
    // line is done.
    void skipRestOfLine();
    // Whether the rest of the line the scan is in is to be skipped (it had
    // its hit, or is past its first 255 bytes), until the next line begins.
    bool lineDone() const { return lineDone_; }
    // Whether a character of the rules' code page begins at `at` (`at` <=
    // fill()).
    bool isBoundary(std::size_t at) const;

    // The part of the line the scan is in that the rules search, for a
    // candidate at `at` in it: the line's first 255 bytes (the candidate
    // within them), or with wholeLine the whole line, held (Holding::Lines);
    // nothing while the whole line's end is not read yet.  Without a line
    // end, 0x1A or the file's end ends it.
    std::optional<std::string_view> searchedLine(std::size_t at);
    // The candidate at `at` is to be tested again once the next block is
    // read: its line's end is not read yet.
    void testAgainAt(std::size_t at);

private:
    void checkInvariants() const;
    bool isLineEnd(char byte) const;
    const char* findLineEnd(const char* begin, const char* end) const;
    const char* lastLineEnd(const char* begin, const char* end) const;
    std::string_view cutAtLineEnd(const char* from, std::size_t size) const;
    std::size_t readFully(char* into, std::size_t size);
    bool fetch();
    void retire();

    SearchRules rules_;
    std::size_t blockSize_;
    bool holdsLines_;
    bool testAgain_ = false; // the next block goes on at tested
    bool stopped_ = false;
    bool lineFeedMayFollow_ = false; // cutOn: a CR ended the bytes fetched
    std::vector<char> buffer_;
    ReadBlock read_;

    // The buffer: bytes [0, fill) of it are the file's from offset base on;
    // fill <= kCarry + blockSize; the byte at fill is always there to read.
    char* bytes_ = nullptr;
    std::size_t fill_ = 0;
    std::uint64_t base_ = 0;
    // fill is the end of the file (or its first 0x1A): nothing more is read.
    bool last_ = false;
    // Candidates (or, line by line, bytes) in front of tested are dealt
    // with: tested <= fill.  Block by block, those in front of end can be
    // tested with what is read: end <= fill, end == fill in the last block.
    std::size_t tested_ = 0;
    std::size_t end_ = 0;
    // The line the scan is in: it begins at file offset lineStart and holds
    // no line end in [lineStart, scanned), where lineStart <= scanned <=
    // base + fill; lineEnds lie in front of base + tested.  With wholeLine,
    // once lineStart lies before base, head holds the line's first bytes
    // (up to 255, as far as they were read).  lineDone: see lineDone().
    std::uint64_t lineStart_ = 0;
    std::uint64_t scanned_ = 0;
    // The file offset of the end of the last line searchedLine() handed
    // out whole, which holds no 0x1A; none: the largest offset.
    std::uint64_t clearLineEnd_ = kNoOffset;
    static constexpr std::uint64_t kNoOffset = static_cast<std::uint64_t>(-1);
    std::int64_t lineEnds_ = 0;
    std::string head_;
    bool lineDone_ = false;
    // Shift JIS: an odd number of lead bytes stand right in front of base
    // (kept where boundaries are asked for: wholeLine, wholeCharacters or
    // wholeWord).
    bool oddLeadsBeforeBase_ = false;
};

} // namespace merivand
