// The exception guard: an error that escapes a slot or an event handler is shown by the application's error
// display (ShowException: error box, application title as caption, "." appended when the message's last
// character's code is above that of ".") and the program goes on; it never aborts.
//
// Two layers: RirivarApplication::notify catches whatever escapes an event handler (a slot called from a
// signal is inside some event too), and Guarded() wraps a slot for connect() so that its errors are caught in
// the slot itself and never travel through Qt's own code, which is not written for exceptions. Forms connect
// their handlers through Guarded(); notify is the net under everything else.
#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <utility>

//! The text an error carries: ERirivarError's message, the what() text (UTF-8) of any other std::exception,
//! "An unexpected error occurred" for anything else.
[[nodiscard]] QString ExceptionMessage(const std::exception_ptr& error);

//! Shows an error that escaped a handler through the error display. An error that arrives while a box with
//! the same message is still up is not shown again (a handler that fails on every repaint would otherwise
//! stack boxes without end); nor is one beyond three nested boxes. What is not shown goes to standard error.
//! Called on another thread, the box is shown on the user-interface thread. Never throws.
void HandleException(const std::exception_ptr& error) noexcept;

//! Runs fn; an error escaping it is shown through HandleException and the caller goes on.
template <typename Fn> void GuardedCall(Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

//! A guarded slot for connect(): calls object's member function slot with the signal's arguments.
//!     connect(btnConnect, &QPushButton::clicked, this, Guarded(this, &TframQuery::btnConnectClick));
template <typename T, typename R, typename... Args>
[[nodiscard]] auto Guarded(T* object, R (T::*slot)(Args...)) {
    return
        [object, slot](Args... args) { GuardedCall([&] { (object->*slot)(std::forward<Args>(args)...); }); };
}

//! A guarded slot for connect() around any callable; it takes as many of the signal's arguments as fn does.
//!     connect(timer, &QTimer::timeout, this, Guarded([this] { refresh(); }));
template <typename Fn> [[nodiscard]] auto Guarded(Fn fn) {
    return [fn = std::move(fn)](auto&&... args) mutable requires std::invocable<Fn&, decltype(args)...> {
        GuardedCall([&] { fn(std::forward<decltype(args)>(args)...); });
    };
}
