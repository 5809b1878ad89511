#pragma once

#include "scan/EncodingConverter.h"
#include "scan/FileEncoding.h"
#include "scan/LineScanner.h"
#include "scan/RuleScanner.h"
#include "scan/Utf8Stream.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// How a run takes the encoding of each file.
struct EncodingRules {
    bool detectEncoding = false; // each file is read in its own encoding
    bool skipBinary = false;     // a file that looks binary is passed over
};

// The scan of one file after another for a search run: the scanner that
// the run's text rules call for (LineScanner for the program's own,
// RuleScanner for any other), and with EncodingRules each file's encoding.
//
// With detectEncoding the start of each file decides its encoding
// (detectEncoding()); the search string, in the program's code page, is
// searched in that encoding, and each hit line is handed on converted to the
// program's code page (a character with no form there becomes "?").  A file
// in UTF-8 or Shift JIS is searched in its own bytes; one in EUC-JP or
// UTF-16 through a conversion to UTF-8 (Utf8Stream), whose lines are the
// file's own.  A file of ASCII alone, or in an encoding that could not be
// told, is searched as it is.  A byte-order mark is not part of the first
// line.  Where the search string has no form in a file's encoding, the file
// has no hit.
//
// Without EncodingRules a file is scanned exactly as by the scanner alone.
class FileScanner {
public:
    using ReadBlock = LineScanner::ReadBlock;
    using OnHit = LineScanner::OnHit;
    enum class Outcome { Scanned, Binary };

    FileScanner(std::string_view searchString, bool caseSensitive, const ScanRules& rules,
        EncodingRules encodingRules = {}, std::size_t blockSize = LineScanner::kDefaultBlockSize);
    ~FileScanner();

    // Scans one file; Binary when it was passed over as binary.
    Outcome scan(const ReadBlock& read, const OnHit& onHit);
    // The encoding the last file scanned was searched in.
    FileEncoding lastEncoding() const { return lastEncoding_; }

private:
    class Scanner;
    Scanner& scannerFor(FileEncoding searched);
    void scanIn(FileEncoding searched, const ReadBlock& read, const OnHit& onHit);

    std::string searchString_;
    bool caseSensitive_;
    ScanRules rules_;
    EncodingRules encodingRules_;
    std::size_t blockSize_;
    std::unique_ptr<Scanner> own_;   // the search string as typed
    std::unique_ptr<Scanner> other_; // in the other of UTF-8 and Shift JIS, made on first use
    std::optional<EncodingConverter> toProgram_; // from that other encoding
    std::array<std::unique_ptr<Utf8Stream>, 3> streams_; // EUC-JP, UTF-16 LE, UTF-16 BE
    std::vector<char> start_;
    FileEncoding lastEncoding_ = FileEncoding::AsIs;
};

} // namespace merivand
