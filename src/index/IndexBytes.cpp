/*
 * Encodes, checks and moves the low-level parts of an index file. Numbers are stored lowest byte
 * first, whatever the machine's own order. A segment is a fixed head followed by its payload, and
 * readSegment tests length, tag and checksum before it hands the payload out. Reads and writes go
 * on until the whole size is done, start again after an interrupting signal and throw on failure.
 */
#include "index/IndexBytes.h"

#include "index/IndexFile.h"
#include "platform/Errors.h"

#include <cerrno>

#include <unistd.h>
#include <zlib.h>

namespace merivand {

namespace {

// The tag at 0, the length at 4 and the checksum at 12.
constexpr std::size_t kSegmentHead = 16;

} // namespace

std::uint32_t checksumOf(std::string_view bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB a call.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t part = std::min<std::size_t>(bytes.size() - at, 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(part));
        at += part;
    }
    return static_cast<std::uint32_t>(crc);
}

void appendFixed32(std::string& out, std::uint32_t value)
{
    // 0x01020304 is written as the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

void appendFixed64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

std::uint32_t fixed32At(std::string_view bytes, std::size_t at)
{
    // The caller sees to it that four bytes lie at `at`; the index is not checked here.
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint64_t fixed64At(std::string_view bytes, std::size_t at)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

void appendSegment(std::string& out, std::uint32_t tag, std::string_view payload)
{
    appendFixed32(out, tag);
    appendFixed64(out, payload.size());
    appendFixed32(out, checksumOf(payload));
    out.append(payload);
}

std::string readSegment(int fd, std::uint64_t& at, std::uint32_t tag, std::uint64_t fileSize)
{
    // `at` is tested first, because the subtraction would wrap around if it lay past the end.
    if (at > fileSize || fileSize - at < kSegmentHead)
        throw CorruptIndex();
    const std::string head = readAt(fd, at, kSegmentHead);
    const std::uint64_t size = fixed64At(head, 4);
    // The length is held against what the file has left before it sizes a string, so a damaged
    // head cannot ask for a huge one.
    if (fixed32At(head, 0) != tag || size > fileSize - at - kSegmentHead)
        throw CorruptIndex();
    std::string payload = readAt(fd, at + kSegmentHead, static_cast<std::size_t>(size));
    if (checksumOf(payload) != fixed32At(head, 12))
        throw CorruptIndex();
    // Moved only after the checks have passed, so that the next call reads the segment that
    // follows.
    at += kSegmentHead + size;
    return payload;
}

std::string readAt(int fd, std::uint64_t offset, std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t got = 0; got < size;) {
        // pread leaves the descriptor's position alone and may give less than asked; 0 means that
        // the file ended too early.
        const ssize_t n = ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw CorruptIndex();
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

void writeAllBytes(int fd, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EInOutError(errno == ENOSPC ? io::kDiskFull : io::kAccessDenied);
        if (n == 0)
            throw EInOutError(io::kDiskFull);
        done += static_cast<std::size_t>(n);
    }
}

} // namespace merivand
