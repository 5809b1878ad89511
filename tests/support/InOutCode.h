#pragma once

#include "platform/Errors.h"

#include <gtest/gtest.h>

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

// The EInOutError that `action` must raise; when it raises none, a test
// failure and an error of code 0.
inline EInOutError inOutErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EInOutError& error) {
        return error;
    }
    ADD_FAILURE() << "no input/output error was raised";
    return EInOutError(0);
}

} // namespace merivand::test
