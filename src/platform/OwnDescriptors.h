#pragma once

#include <initializer_list>

namespace merivand {

// Gives the calling thread a table of open descriptors of its own, holding
// copies of the standard input, output and error and of the descriptors
// `kept` only (a directory the thread opens files in).  Opening and closing
// files then takes no lock that the process's other threads wait on: with
// many threads opening small files at once, that lock took a fifth of a
// run's time.  What the thread opens afterwards the others never see, and
// the thread sees nothing they open; the table goes with the thread.  No
// other descriptor of the process (a work file, a lock, a pipe) is held by
// the thread, so none outlives its closing elsewhere.
//
// False, with the shared table kept, where the host has no such tables
// or refuses one.
bool takeOwnDescriptors(std::initializer_list<int> kept);

// A descriptor of the process itself, through which a thread with a table
// of its own copies descriptors from the table of the process's first
// thread; opened in the calling thread's table, only on that first thread
// (-1 on any other, or where the host has none).
int openProcessDescriptor();

// A copy, in the calling thread's table, of descriptor `fd` of the first
// thread's table, through `process` (openProcessDescriptor); -1 with errno
// when the host refuses it.
int copyProcessDescriptor(int process, int fd);

// Closes `fd` of the calling thread's table, if it is one (not -1).
void closeOwnDescriptor(int fd);

} // namespace merivand
