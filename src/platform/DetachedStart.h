#pragma once

#include "platform/Seam.h"

#include <functional>
#include <string>
#include <vector>

namespace merivand {

// A program to start, everything in the host encoding.
struct StartRequest {
    std::string program;                // path of the program; a name without "/" is looked up in PATH
    std::vector<std::string> arguments; // argv[1] onwards, each passed as it is
    std::string workingDirectory;       // empty: the caller's current directory
    std::string commandLine;            // the command line as the program formed it (its own code
                                        // page), for logs and tests; not used to start anything
    friend bool operator==(const StartRequest&, const StartRequest&) = default;
};

// Starts the program detached, without a shell, and returns at once: nothing
// waits for it, a failed start is not reported, and no zombie is left (the
// program runs as a grandchild that the system adopts).  The started
// program gets a session of its own, default signal handling and only the
// standard streams of this process.
void startDetached(const StartRequest& request);

// The start seam.  startProgram() hands the request to the current starter,
// which is startDetached unless a test replaced it.
using Starter = std::function<void(const StartRequest&)>;
void startProgram(const StartRequest& request);

// Replaces the starter while it lives (tests: record the request instead of
// starting anything); the previous starter comes back when it goes.
class ScopedStarter {
public:
    explicit ScopedStarter(Starter starter);

private:
    const Starter starter_;
    Seam<const Starter>::Scope scope_;
};

} // namespace merivand
