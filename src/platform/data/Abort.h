#pragma once

#include <exception>

// Thrown by a handler to stop the operation in progress without a message (a "before" hook
// that refuses an insert, a post or a delete). Whoever starts an operation from the user's
// side catches it and does nothing more; the application's error handler ignores it.
class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "operation aborted"; }
};
