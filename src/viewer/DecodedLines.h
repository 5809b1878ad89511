#pragma once

#include "platform/LineSource.h"
#include "scan/Encoding.h"
#include "scan/EncodingConverter.h"
#include "scan/FileEncoding.h"

#include <memory>
#include <mutex>
#include <string>

namespace merivand {

class HostFile;

// What a search run with DetectEncoding found of `file` (open for
// reading): its first 64 KiB, read again and judged by the same rules
// (detectEncoding()).  A failing read ends what is judged.
Detection detectEncodingOf(const HostFile& file);

// The encoding a search run with DetectEncoding found for the file at
// `path`: its first 64 KiB, read again and judged by the same rules
// (detectEncoding()).  Fails as a text channel's open fails.
FileEncoding encodingOfFile(const std::string& path);

// Whether the viewer shows lines whose bytes are in `encoding` converted:
// UTF-8, Shift JIS and EUC-JP that are not `program`, the program's own
// (the rules of the run that made the list carry it).  Their
// line ends and 0x1A are the bytes of the code page, so the lines found in
// their bytes are the file's own.  The lines of a UTF-16 file are never in
// UTF-16: they are found in its UTF-8 form (FileLines::lineEncoding()).
bool isShownConverted(FileEncoding encoding, Encoding program);

// The lines of another source, each converted from `encoding` into
// `program`, the program's own, as it is read (a character without a form there
// becomes "?"; a piece of a long line cut inside a character too).  Lengths
// and counts are the source's.
class DecodedLines : public LineSource {
public:
    DecodedLines(std::shared_ptr<const LineSource> lines, FileEncoding encoding, Encoding program);

    std::int64_t lineCount() const override { return lines_->lineCount(); }
    bool lineEnded(std::int64_t line) const override { return lines_->lineEnded(line); }
    bool complete() const override { return lines_->complete(); }
    void rethrowFailure() const override { lines_->rethrowFailure(); }
    std::int64_t longestLine() const override { return lines_->longestLine(); }
    std::uint64_t lineLength(std::int64_t line) const override { return lines_->lineLength(line); }
    std::string lineBytes(std::int64_t line, std::uint64_t from, std::size_t count) const override;

private:
    std::shared_ptr<const LineSource> lines_;
    mutable std::mutex mutex_; // the converter serves one thread at a time
    mutable EncodingConverter toProgram_;
};

} // namespace merivand
