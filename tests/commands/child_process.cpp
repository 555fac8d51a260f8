#include "tests/commands/child_process.hpp"

#include "commands/command_table.hpp"
#include "tests/support/command_calls.hpp"

#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace vorrel::testing {

namespace fs = std::filesystem;

Gate::Gate() {
    int ends[2];
    if (::pipe(ends) != 0)
        throw std::runtime_error("pipe failed");
    m_read = ends[0];
    m_write = ends[1];
}

Gate::~Gate() {
    if (m_read >= 0)
        ::close(m_read);
    if (m_write >= 0)
        ::close(m_write);
}

// The read returns once every write end is closed: the parent's by `open`, the child's own right here.
void Gate::wait_until_open() {
    ::close(m_write);
    m_write = -1;
    char byte;
    while (::read(m_read, &byte, 1) > 0) {
    }
}

void Gate::open() {
    ::close(m_write);
    m_write = -1;
}

pid_t fork_command(platform::Services& services, std::string name, std::string arguments) {
    pid_t const child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        auto const answer = testing::call_command(services, name, arguments);
        // _exit: the child must not run the test framework's or the parent's exit handlers.
        ::_exit(answer && *answer ? 0 : 1);
    }
    return child;
}

pid_t start_program(fs::path const& home, std::string name, fs::path const& arguments_file, Gate& gate) {
    std::string const argument = "@" + arguments_file.string();
    pid_t const child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        gate.wait_until_open();
        // Commands work only inside the workspace root, which is under HOME.
        ::setenv("HOME", home.c_str(), 1);
        // The answer (null for a save) is of no interest; error texts stay visible on standard error.
        int const nothing = ::open("/dev/null", O_WRONLY);
        ::dup2(nothing, STDOUT_FILENO);
        ::execl(VORREL_CLI_PROGRAM, "vorrel", "call", name.c_str(), argument.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

ChildEnd wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return {.killed = WIFSIGNALED(status), .succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

bool is_temporary_name(std::string_view name) {
    return name.starts_with(".vorrel-") && name.ends_with(".tmp");
}

std::vector<fs::path> temporaries_under(fs::path const& folder) {
    std::vector<fs::path> out;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (is_temporary_name(it->path().filename().native()))
            out.push_back(it->path());
    return out;
}

} // namespace vorrel::testing
