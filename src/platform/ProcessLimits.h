#pragma once

#include <cstddef>

namespace merivand {

// The host's limits on the process, as a program that writes work files
// and walks trees on several threads needs them.  Called once at the start
// of such a program.

// Has a write past the process's file-size limit (ulimit -f) fail with
// EFBIG, reported as "disk full" (101) like any short write, instead of
// the signal that would end the process without a word.
void failWritesPastTheFileSizeLimit();

// Raises the soft limit of open files to the hard limit (at most
// kMostOpenFiles): a run on several threads holds open the directory of
// every file in flight.  Programs the process starts get the limit it was
// started with back (restoreStartingOpenFileLimit).
constexpr std::size_t kMostOpenFiles = 65536;
void raiseOpenFileLimit();

// Grows the process's table of descriptors to hold `descriptors` at once
// (at most the limit), while the process has one thread: growing it while
// threads share it makes each step wait for every processor (a run that
// holds thousands of directories open took a third longer).
void growDescriptorTable(std::size_t descriptors);

// The soft limit of open files now.
std::size_t openFileLimit();

// Puts the open-file limit the process was started with back; safe between
// fork and exec.
void restoreStartingOpenFileLimit();

} // namespace merivand
