#include "platform/Activity.h"

#include <exception>

namespace merivand {

namespace {

thread_local Activity* current = nullptr;
thread_local std::string failed;
thread_local bool failedKept = false;

} // namespace

Activity::Activity(std::string_view name)
    : name_(name), outer_(current), exceptionsAtStart_(std::uncaught_exceptions())
{
    // An activity left by an error that was dealt with on the way is no
    // longer the one that failed.
    failedKept = false;
    current = this;
}

// Left by an exception: the innermost activity left so is the one that
// failed; the outer ones it unwinds after it keep it.
Activity::~Activity()
{
    if (std::uncaught_exceptions() > exceptionsAtStart_ && !failedKept) {
        try {
            failed = name_;
            failedKept = true;
        } catch (...) {
        }
    }
    current = outer_;
}

std::string Activity::failedActivity()
{
    std::string name;
    if (failedKept)
        name.swap(failed);
    else if (current)
        name = current->name_;
    failedKept = false;
    return name;
}

} // namespace merivand
