#pragma once

namespace merivand {

struct RunScope;

// Scans every file of the run in turn on the calling thread, each file's
// hits handed to the sink before each read of it and once it is scanned,
// the stop asked after the walk drew each file and before each read: the
// oracle of the run on one thread (ScopedOneThreadScan).
bool scanFilesOneByOne(RunScope& run);

} // namespace merivand
