#pragma once

#include <QObject>

#include <type_traits>
#include <utility>

namespace merivand {

void reportError(); // shows the error in flight, see Guard.cpp

// Runs one handler inside the guard: a ProgramError (or any other
// exception) is shown in the error message box and swallowed, so Qt never
// sees a C++ exception and the program goes on.
template <typename Handler>
void guarded(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportError();
    }
}

// The one place a window's handler meets the guard: every signal that runs
// a window's handler is connected through here, and a creation handler is
// called inside guarded() where its window calls it (the constructor, a
// load run again at activation).  The handlers themselves never guard.  A
// control whose own action can fail runs it inside the guard as well (the
// directory list opening an entry on a double click or Enter); its change
// signals reach the window's handlers through their own guarded
// connections, so a failing handler is shown once, where it is connected.
//
// `handler` is a member function of `receiver` taking no arguments, or a
// callable taking the signal's arguments or none.  `receiver` is the
// connection's context: the connection ends with it.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Receiver* receiver, Handler handler)
{
    return QObject::connect(sender, signal, receiver, [receiver, handler](const auto&... arguments) {
        guarded([&] {
            if constexpr (std::is_member_function_pointer_v<Handler>)
                (receiver->*handler)();
            else if constexpr (std::is_invocable_v<const Handler&, decltype(arguments)...>)
                handler(arguments...);
            else
                handler();
        });
    });
}

} // namespace merivand
