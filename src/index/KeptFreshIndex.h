#pragma once

#include "run/RunIndex.h"
#include "run/SearchRequest.h"

#include <optional>

namespace merivand {

class LiveIndex;

// The index of one run, and once the run has completed, its tree handed to
// a LiveIndex, which keeps the index fresh from then on while the program
// runs.  Everything else is the index's own (`index`, outliving this).
class KeptFreshIndex final : public RunIndex {
public:
    KeptFreshIndex(RunIndex& index, LiveIndex& live) : index_(index), live_(live) {}

    void start(const SearchRequest& request, std::string_view chosenPrefix) override;
    IndexVerdict verdictOn(std::string_view path, const struct stat& status) const override
    {
        return index_.verdictOn(path, status);
    }
    FileRecording* record(std::string_view path, int fd) override { return index_.record(path, fd); }
    void finish(bool completed) noexcept override;

private:
    RunIndex& index_;
    LiveIndex& live_;
    std::optional<SearchRequest> request_;
};

} // namespace merivand
