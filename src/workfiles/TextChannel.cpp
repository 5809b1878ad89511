#include "workfiles/TextChannel.h"

#include "platform/Errors.h"
#include "scan/LineReader.h"
#include "workfiles/FileEmptying.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <future>
#include <system_error>
#include <vector>

namespace merivand {

namespace {

// Input is fetched in large blocks: the lines read are the same whatever
// the block size, and a search run reads many files.
constexpr std::size_t kReadBlockSize = 64 * 1024;

} // namespace

struct TextChannel::Buffers {
    // Reading: the lines come from `reader`, which fetches up to the read
    // limit: `fetched` never passes `readLimit`.
    LineReader reader{SearchRules{}, kReadBlockSize};
    std::uint64_t fetched = 0;
    std::uint64_t readLimit = 0;

    // Writing: bytes [0, pending) of `output` wait for the file; they go
    // out once `output` is full, pending < output.size() in between.
    std::vector<char> output = std::vector<char>(kWriteBufferSize);
    std::size_t pending = 0;
    // The old bytes being cut off meanwhile, and how that failed: every
    // write after a failure raises it again.
    std::future<void> emptying;
    std::exception_ptr emptyingFailure;
};

TextChannel::TextChannel() : buffers_(std::make_unique<Buffers>()) {}

// A channel still open when it goes (left so by an abandoned handler) is
// closed as bind closes it, so that lines already written reach the file.
TextChannel::~TextChannel()
{
    if (state_ != State::Closed) {
        try {
            close();
        } catch (const ProgramError&) {
        }
    }
}

void TextChannel::bind(std::string_view path)
{
    if (state_ != State::Closed) {
        try {
            close();
        } catch (const ProgramError&) {
            // Bind never fails: a close that fails here is dropped; the
            // channel is closed all the same.
        }
    }
    path_ = path;
    state_ = State::Closed;
}

// Reopening an open channel first closes it as close() does.  A failure of
// that close (buffered lines that do not reach the disk) is reported like
// any other, and the channel is then closed, not reopened.
void TextChannel::openForReading()
{
    if (state_ != State::Closed)
        close();
    HostFile file = HostFile::openForReading(path_);
    // An empty work file written while it is read still ends: its first
    // fetch comes back empty, and nothing is fetched after an empty fetch.
    Buffers& b = *buffers_;
    b.fetched = 0;
    b.readLimit = file.readLimit();
    b.reader.start([this](char* into, std::size_t size) { return fetch(into, size); });
    file_ = std::move(file);
    state_ = State::Reading;
}

void TextChannel::openForWriting(Blocks blocks, Emptying emptying)
{
    if (state_ != State::Closed)
        close();
    Buffers& b = *buffers_;
    b.emptyingFailure = nullptr;
    if (emptying == Emptying::AtOpen) {
        file_ = HostFile::createForWriting(path_);
    } else {
        file_ = HostFile::createKeepingBytes(path_);
        const auto truncate = [this, &cutOff = FileEmptying::current()] { cutOff.empty(file_); };
        try {
            b.emptying = std::async(std::launch::async, truncate);
        } catch (const std::system_error&) {
            b.emptying = std::async(std::launch::deferred, truncate); // no thread to be had: at the first wait
        }
    }
    b.output.resize(blocks == Blocks::Large ? kLargeBlockSize : kWriteBufferSize);
    b.output.shrink_to_fit();
    b.pending = 0;
    state_ = State::Writing;
}

void TextChannel::awaitEmptied()
{
    Buffers& b = *buffers_;
    if (b.emptying.valid()) {
        try {
            b.emptying.get();
        } catch (...) {
            b.emptyingFailure = std::current_exception();
        }
    }
    if (b.emptyingFailure)
        std::rethrow_exception(b.emptyingFailure);
}

// Misuse gives the codes the platform gives for it: 103 for a closed
// channel, 104 for reading one open for writing, 105 for writing one open
// for reading.
void TextChannel::requireReading() const
{
    if (state_ == State::Closed)
        throw EInOutError(io::kFileNotOpen);
    if (state_ != State::Reading)
        throw EInOutError(io::kFileNotOpenForInput);
}

void TextChannel::requireWriting() const
{
    if (state_ == State::Closed)
        throw EInOutError(io::kFileNotOpen);
    if (state_ != State::Writing)
        throw EInOutError(io::kFileNotOpenForOutput);
}

void TextChannel::requireOpen() const
{
    if (state_ == State::Closed)
        throw EInOutError(io::kFileNotOpen);
}

// Reads up to `size` bytes, no further than the read limit.
std::size_t TextChannel::fetch(char* into, std::size_t size)
{
    Buffers& b = *buffers_;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, b.readLimit - b.fetched));
    const std::size_t got = want == 0 ? 0 : file_.read(into, want);
    b.fetched += got;
    return got;
}

bool TextChannel::atEnd()
{
    requireReading();
    return buffers_->reader.atEnd();
}

ShortString TextChannel::readLine()
{
    return ShortString(readLine(SearchRules{}));
}

void TextChannel::readLine(std::string& line)
{
    requireReading();
    buffers_->reader.setRules(SearchRules{});
    buffers_->reader.readLine(line);
}

std::string TextChannel::readWholeLine()
{
    SearchRules whole;
    whole.wholeLine = true;
    return readLine(whole);
}

std::string TextChannel::readLine(const SearchRules& rules)
{
    requireReading();
    buffers_->reader.setRules(rules);
    return buffers_->reader.readLine();
}

void TextChannel::writeLine(std::string_view text)
{
    requireWriting();
    put(text);
    put("\x0D\x0A");
}

std::size_t TextChannel::roomInBuffer() const
{
    return state_ == State::Writing ? buffers_->output.size() - buffers_->pending : 0;
}

void TextChannel::writeLines(std::string_view lines)
{
    requireWriting();
    put(lines);
}

// Collects bytes in the buffer; a full buffer goes to the file at once.  A
// buffer that `bytes` fill goes out from where the bytes lie, after the
// bytes pending, in one write: the file is written in the same pieces as
// through the buffer, and most of a run's many hits are never copied.
void TextChannel::put(std::string_view bytes)
{
    Buffers& b = *buffers_;
    while (b.pending + bytes.size() >= b.output.size()) {
        const std::string_view fill = bytes.substr(0, b.output.size() - b.pending);
        bytes.remove_prefix(fill.size());
        awaitEmptied();
        const std::string_view pending(b.output.data(), b.pending);
        // Written out even when the write fails, as writeOut has it.
        b.pending = 0;
        file_.write(pending, fill);
    }
    if (!bytes.empty())
        std::memcpy(b.output.data() + b.pending, bytes.data(), bytes.size());
    b.pending += bytes.size();
}

void TextChannel::writePending()
{
    writeOut(buffers_->pending);
}

// Writes out the first `size` pending bytes and keeps the rest.  They count
// as written out even when the write fails, so that a failure is reported
// once and a later close does not repeat it.
void TextChannel::writeOut(std::size_t size)
{
    awaitEmptied();
    Buffers& b = *buffers_;
    if (size == 0)
        return;
    std::size_t kept = b.pending - size;
    b.pending = kept;
    auto keepRest = [&] { std::memmove(b.output.data(), b.output.data() + size, kept); };
    try {
        file_.write(b.output.data(), size);
    } catch (...) {
        keepRest();
        throw;
    }
    keepRest();
}

void TextChannel::writeWholeBuffers()
{
    if (state_ == State::Writing)
        writeOut(buffers_->pending - buffers_->pending % kWriteBufferSize);
}

void TextChannel::flush()
{
    requireOpen();
    if (state_ == State::Writing)
        writePending();
}

void TextChannel::close()
{
    requireOpen();
    std::exception_ptr failure;
    if (state_ == State::Writing) {
        try {
            writePending();
        } catch (const ProgramError&) {
            failure = std::current_exception();
        }
    }
    state_ = State::Closed;
    try {
        file_.close();
    } catch (const ProgramError&) {
        if (!failure)
            failure = std::current_exception();
    }
    file_ = HostFile();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace merivand
