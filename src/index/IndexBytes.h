#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace merivand {

// The bytes of index files: fixed-width numbers, checksummed segments, and
// whole reads and writes of a descriptor.

// zlib's CRC-32 of `bytes`.
std::uint32_t checksumOf(std::string_view bytes);

void appendFixed32(std::string& out, std::uint32_t value);
void appendFixed64(std::string& out, std::uint64_t value);
std::uint32_t fixed32At(std::string_view bytes, std::size_t at);
std::uint64_t fixed64At(std::string_view bytes, std::size_t at);

// A segment: its tag, its length (64 bits), the CRC-32 of its payload,
// then the payload.
void appendSegment(std::string& out, std::uint32_t tag, std::string_view payload);
// The payload of the segment at `at` (moved past it) of a file of
// `fileSize` bytes; CorruptIndex unless it has that tag and its checksum.
std::string readSegment(int fd, std::uint64_t& at, std::uint32_t tag, std::uint64_t fileSize);

// `size` bytes at `offset`; CorruptIndex when fewer are there or the read fails.
std::string readAt(int fd, std::uint64_t offset, std::size_t size);
// Writes every byte; a failure (a full disk among them) raises EInOutError.
void writeAllBytes(int fd, std::string_view bytes);

} // namespace merivand
