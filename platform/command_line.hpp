#pragma once

#include "platform/services.hpp"

#include <string>

namespace vorrel::platform {

// The command line CreateProcess receives for a launch on Windows. Arguments for `cmd` are written so that
// cmd takes them literally: no operator in them acts and no percent sign starts a variable. Built on every
// system so its rules are tested everywhere.
std::string windows_command_line(LaunchSpec const& spec);

} // namespace vorrel::platform
