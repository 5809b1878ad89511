#include "viewer/DecodedLines.h"

#include "platform/HostFile.h"

#include <string_view>

namespace merivand {

FileEncoding encodingOfFile(const std::string& path)
{
    HostFile file = HostFile::openForReading(path);
    std::string start(kDetectionBytes, '\0');
    std::size_t got = 0;
    while (got < start.size()) {
        const std::size_t n = file.read(start.data() + got, start.size() - got);
        if (n == 0)
            break;
        got += n;
    }
    file.close();
    return detectEncoding(std::string_view(start.data(), got), got < start.size()).encoding;
}

bool isShownConverted(FileEncoding encoding)
{
    return (encoding == FileEncoding::Utf8 || encoding == FileEncoding::ShiftJis || encoding == FileEncoding::EucJp)
        && encoding != programEncoding();
}

DecodedLines::DecodedLines(std::shared_ptr<const LineSource> lines, FileEncoding encoding)
    : lines_(std::move(lines)), toProgram_(encoding, programEncoding())
{
}

std::string DecodedLines::lineBytes(std::int64_t line, std::uint64_t from, std::size_t count) const
{
    const std::string bytes = lines_->lineBytes(line, from, count);
    const std::lock_guard lock(mutex_);
    return toProgram_.convert(bytes, "?");
}

} // namespace merivand
