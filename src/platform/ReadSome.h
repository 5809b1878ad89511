#pragma once

#include <cstddef>
#include <sys/types.h>

namespace merivand {

// One read(2) of at most `size` bytes from `fd` into `into`, started again
// when a signal interrupts it before anything was read.  What read gives:
// the bytes read, 0 at the end, or -1 with errno set.
ssize_t readSome(int fd, char* into, std::size_t size);

} // namespace merivand
