#pragma once

#include "scan/EncodingConverter.h"
#include "scan/FileEncoding.h"
#include "scan/HitSink.h"
#include "scan/LineHeads.h"
#include "scan/LineScanner.h"
#include "scan/SearchRules.h"
#include "scan/TextRules.h"
#include "scan/Utf8Stream.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

class HitSpans;

// The scan of one file after another for a search run: the scanner the
// run's rules call for (a pattern is matched line by line, anything else by
// the line scanner with the matcher the rules pick), and with
// detectEncoding and skipBinary each file's own encoding.
//
// With detectEncoding the start of each file decides its encoding
// (detectEncoding()), and the file is scanned with a matcher for the search
// string or pattern (in the program's code page) re-encoded into that encoding; each
// hit line is handed on converted to the program's code page (a character
// with no form there becomes "?").  A file in UTF-8 or Shift JIS is
// searched in its own bytes, its characters those of its encoding; one in
// EUC-JP, UTF-16 or ISO-2022-JP through a conversion to UTF-8 (Utf8Stream), whose lines
// are the file's own.  A file of ASCII alone, or in an encoding that could
// not be told, is searched as it is.  A byte-order mark is not part of the
// first line.  Where the search string has no form in a file's encoding,
// the file has no hit.  The part of a line searched (without wholeLine its
// first 255 bytes) and the piece of it handed on are counted in the bytes
// of the program's code page, which the work files hold, so that the same
// line gives the same hits in every encoding: a file searched in another
// encoding than the program's is read a whole line at a time, without
// wholeLine each line cut where its first 255 bytes there may reach
// (LineHeads.h).
//
// Without either rule a file is scanned exactly as by that scanner alone.
// A pattern's PatternWorkExceeded leaves scan() as it comes.
class FileScanner {
public:
    using ReadBlock = LineScanner::ReadBlock;
    enum class Outcome { Scanned, Binary, Stopped };

    // `handOn`: what of a hit line is handed on (Hit.h).
    FileScanner(std::string_view searchString, bool caseSensitive, const SearchRules& rules,
        std::size_t blockSize = LineScanner::kDefaultBlockSize, HandOn handOn = HandOn::Pieces);
    ~FileScanner();

    // Scans one file, asking `sink` before each read; Binary when it was
    // passed over as binary, Stopped when the sink stopped the scan.
    Outcome scan(const ReadBlock& read, HitSink& sink);

    // The scan of one file in two steps, so that a large file can be
    // scanned in pieces: start() reads what decides how the file is read
    // (with detectEncoding or skipBinary, its start), then either rest()
    // scans on from there as scan() does, or the file's bytes are scanned
    // piece by piece, each from a line start, by piece() on this scanner
    // or another of the same search.
    struct Start {
        Outcome outcome = Outcome::Scanned; // Binary, Stopped: nothing more to scan
        FileEncoding searched = FileEncoding::AsIs;
        std::uint64_t firstByte = 0; // where the text begins: after a byte-order mark
        // Read through a conversion to UTF-8: the file's offsets and the
        // lines' are not the same, and it is scanned in one piece.
        bool throughUtf8 = false;
    };
    Start start(const ReadBlock& read, HitSink& sink);
    Outcome rest(const Start& start, const ReadBlock& read, HitSink& sink);
    // Scans the bytes from file offset `offset`, where a line begins, to
    // the end of what `read` gives, as the file's bytes from there: the
    // hits' line numbers counted from 1 at that line, their offsets in the
    // file.
    Outcome piece(const Start& start, std::uint64_t offset, const ReadBlock& read, HitSink& sink);
    // Where the spans of the hit lines handed on are found, on this
    // scanner's thread.
    SpanSource& spans();

private:
    class Scanner;
    Scanner& scannerFor(FileEncoding searched);
    Outcome scanIn(FileEncoding searched, std::uint64_t offset, const ReadBlock& read, HitSink& sink);
    Outcome readStart(const ReadBlock& read, HitSink& sink);

    std::string searchString_;
    bool caseSensitive_;
    SearchRules rules_;
    std::size_t blockSize_;
    HandOn handOn_;
    std::unique_ptr<Scanner> own_;   // the search string as typed
    std::unique_ptr<HitSpans> spans_; // of the hit lines, in the program's code page
    std::unique_ptr<Scanner> other_; // in the other of UTF-8 and Shift JIS, made on first use
    std::optional<EncodingConverter> toProgram_; // from that other encoding
    std::array<std::unique_ptr<Utf8Stream>, 4> streams_; // EUC-JP, UTF-16 LE, UTF-16 BE, ISO-2022-JP
    // The lines of a file in another encoding, cut (without wholeLine): no
    // character takes more than four bytes there for one of the program's.
    LineHeads heads_{4 * kLineMax + 4, rules_.anyLineEnd};
    std::vector<char> start_;             // the start of the file being scanned
    std::size_t startSize_ = 0;
};

} // namespace merivand
