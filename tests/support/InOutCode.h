#pragma once

#include "platform/Errors.h"

#include <functional>

namespace merivand::test {

// The code of the EInOutError that `action` raises, 0 when it raises none.
inline int inOutCodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EInOutError& error) {
        return error.code();
    }
    return 0;
}

} // namespace merivand::test
