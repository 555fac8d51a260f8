#pragma once

#include "platform/services.hpp"

#include <iosfwd>
#include <string>
#include <vector>

namespace vorrel::cli {

// Exit statuses of the command-line program.
enum ExitStatus : int {
    Success = 0,
    CommandFailed = 1, // the command answered an error text (on standard error)
    UsageError = 2,    // unknown subcommand or command, wrong number of words, arguments not a JSON object
    NeedsDesktop = 3,  // the command needs the window system of the desktop program
};

// Runs one invocation (the words after the program name) over the host's command table. `in` is read only
// for "call COMMAND -".
int run(std::vector<std::string> const& words, platform::Services& services, std::istream& in,
        std::ostream& out, std::ostream& err);

// The same over this system's services and the standard streams: what the program's entry point runs once
// it has the words.
int run_here(std::vector<std::string> const& words);

} // namespace vorrel::cli
