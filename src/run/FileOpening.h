#pragma once

namespace merivand {

// How a file the run draws is opened, as the place it was found in says.
struct FileOpening {
    enum class Way {
        Listed,        // by its name in the directory it was listed in, held open
        ByPath,        // by its path, links followed (a file named on a command line)
        StandardInput, // the process's standard input
        Failed,        // no file: the host's `error` met on the way to it
        Loop,          // no file: a directory that leads back into one being walked
    };
    Way way = Way::Listed;
    int error = 0; // for Failed: the errno
};

} // namespace merivand
