#pragma once

#include <QtGlobal>

namespace fb {

// Counts the user's commands (a press of a key or a mouse button, a shortcut) as the
// application delivers them, so a server connection can be checked once at the start of each
// command instead of before every statement. Installed on the application the first time a
// server connection is made; without an application every count stays 0.
class CommandWatch {
public:
    // Installs the watch on the running application, once.
    static void install();
    // The number of commands delivered so far.
    static quint64 current();
    // True the first time in a command that a lost or unanswered connection is told to the user:
    // the other statements of the command that find the same server gone say nothing more.
    static bool firstConnectionReport();
};

} // namespace fb
