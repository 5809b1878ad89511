#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace merivand {

// One read(2) of at most `size` bytes from `fd` into `into`, started again
// when a signal interrupts it before anything was read.  What read gives:
// the bytes read, 0 at the end, or -1 with errno set.
ssize_t readSome(int fd, char* into, std::size_t size);

// The same with pread(2): from file offset `offset`, the file's own offset
// left where it is.
ssize_t readSomeAt(int fd, std::uint64_t offset, char* into, std::size_t size);

} // namespace merivand
