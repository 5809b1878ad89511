#pragma once

#include <string_view>

namespace merivand {

// Where merivand-grep's output goes: what it prints, and its messages.
class GrepStreams {
public:
    virtual ~GrepStreams() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
};

} // namespace merivand
