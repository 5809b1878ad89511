#pragma once

#include "support/ScopedEnvironment.h"

#include <ctime>
#include <memory>

namespace merivand::test {

// Local time is UTC while it lives, so that dates read the same wherever a
// test runs; the zone before is back when it goes.
class UtcScope {
public:
    UtcScope() : zone_(std::make_unique<ScopedEnvironment>(std::vector<std::pair<std::string, std::string>>{{"TZ", "UTC0"}}))
    {
        ::tzset();
    }
    ~UtcScope()
    {
        zone_.reset();
        ::tzset();
    }
    UtcScope(const UtcScope&) = delete;
    UtcScope& operator=(const UtcScope&) = delete;

private:
    std::unique_ptr<ScopedEnvironment> zone_;
};

} // namespace merivand::test
