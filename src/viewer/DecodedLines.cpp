/*
 * Judges a file's encoding from its first bytes and converts lines for display. Detection reads by
 * offset, so the descriptor's position stays put. DecodedLines wraps another source and converts
 * each piece on request, storing no text.
 */
#include "viewer/DecodedLines.h"

#include "platform/HostFile.h"

#include <cerrno>
#include <string_view>

#include <unistd.h>

namespace merivand {

Detection detectEncodingOf(const HostFile& file)
{
    std::string start(kDetectionBytes, '\0');
    std::size_t got = 0;
    while (got < start.size()) {
        const ssize_t n = ::pread(file.fd(), start.data() + got, start.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // The second argument is true when the buffer was not filled; a file of exactly
    // kDetectionBytes gives false.
    return detectEncoding(std::string_view(start.data(), got), got < start.size());
}

FileEncoding encodingOfFile(const std::string& path)
{
    return detectEncodingOf(HostFile::openForReading(path)).encoding;
}

bool isShownConverted(FileEncoding encoding, Encoding program)
{
    return (encoding == FileEncoding::Utf8 || encoding == FileEncoding::ShiftJis || encoding == FileEncoding::EucJp)
        && encoding != program.id();
}

DecodedLines::DecodedLines(std::shared_ptr<const LineSource> lines, FileEncoding encoding, Encoding program)
    : lines_(std::move(lines)), toProgram_(encoding, program.id())
{
}

std::string DecodedLines::lineBytes(std::int64_t line, std::uint64_t from, std::size_t count) const
{
    // `from` and `count` are source bytes, so the result's length may differ. Reading before
    // locking keeps other threads from waiting on it.
    const std::string bytes = lines_->lineBytes(line, from, count);
    const std::lock_guard lock(mutex_);
    return toProgram_.convert(bytes, "?");
}

} // namespace merivand
