#pragma once

#include "platform/services.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vorrel::testing {

// Made before the fork and shared by parent and children: every child waits until the parent opens it, so
// several start at the same moment.
class Gate {
  public:
    Gate();
    ~Gate();
    Gate(Gate const&) = delete;
    Gate& operator=(Gate const&) = delete;

    void wait_until_open();
    void open();

  private:
    int m_read = -1;
    int m_write = -1;
};

// Runs one command of the table in a forked child, which ends with status 0 once the command has answered a
// value and 1 on an error text.
pid_t fork_command(platform::Services& services, std::string name, std::string arguments);

// Runs "vorrel call NAME @ARGUMENTS_FILE", the command-line program as a process of its own with HOME at
// `home`, once the gate opens.
pid_t start_program(std::filesystem::path const& home, std::string name,
                    std::filesystem::path const& arguments_file, Gate& gate);

struct ChildEnd {
    bool killed;    // ended by a signal
    bool succeeded; // ended by itself after a value answer
};
ChildEnd wait_for(pid_t child);

// The writer's temporary files: ".vorrel-<hex>.tmp".
bool is_temporary_name(std::string_view name);
std::vector<std::filesystem::path> temporaries_under(std::filesystem::path const& folder);

} // namespace vorrel::testing
