#pragma once

#include "exclude/LeftOutCount.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace merivand {

// How a search run ended.
struct SearchOutcome {
    enum class End {
        Completed, // every file had its turn
        Stopped,   // the stop token stopped it: the sink has the hits up to there
        Failed,    // `error` ended it: the sink has the hits up to there
    };
    End end = End::Completed;
    // The error that ended a Failed run (an EInOutError of a file, a
    // PatternError of an invalid pattern, a PatternWorkExceeded, or the
    // sink's own), to be rethrown by whoever shows it.
    std::exception_ptr error;

    // Files whose turn ended, and the hits handed to the sink.
    std::size_t filesSearched = 0;
    std::int64_t hits = 0;
    // The file the run was on when it ended: the one whose hits were being
    // delivered when it stopped or failed, the last one once completed.
    // `atPath` is empty when no file had its turn.
    std::size_t at = 0;
    std::string atPath;

    // What was passed over: subdirectories and files of the tree that could
    // not be read (with rules.subfolders), the paths of the first
    // kFilesNamed of those files in the run's order, and binary files.
    static constexpr std::size_t kFilesNamed = 5;
    std::size_t skippedDirectories = 0;
    std::size_t skippedFiles = 0;
    std::vector<std::string> firstSkippedFiles;
    std::size_t binaryFiles = 0;
    // What rules.leaveOut left out (exclude/LeaveOut.h).
    LeftOutCount leftOut{};
};

} // namespace merivand
