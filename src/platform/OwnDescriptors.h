#pragma once

namespace merivand {

// Gives the calling thread a table of open descriptors of its own, holding
// copies of the standard input, output and error and of `kept` only (a
// directory the thread opens files in).  Opening and closing files then
// takes no lock that the process's other threads wait on: with many
// threads opening small files at once, that lock took a fifth of a run's
// time.  What the thread opens afterwards the others never see, and the
// thread sees nothing they open; the table goes with the thread.  No other
// descriptor of the process (a work file, a lock, a pipe) is held by the
// thread, so none outlives its closing elsewhere.
//
// False, with the shared table kept, where the host has no such tables
// or refuses one.
bool takeOwnDescriptors(int kept);

} // namespace merivand
