#include "platform/services.hpp"
#include "platform/fs.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorrel::platform {

std::optional<std::string> SystemEnvironment::get(std::string_view name) const {
    char const* value = std::getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

namespace {

[[noreturn]] void report_and_exit(int pipe_fd, int error_number) {
    ssize_t ignored = ::write(pipe_fd, &error_number, sizeof error_number);
    (void)ignored;
    ::_exit(127);
}

void close_descriptors_above_standard(int keep) {
    rlimit limit{};
    int const highest = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? static_cast<int>(limit.rlim_cur)
                            : 4096;
    for (int fd = 3; fd < highest; ++fd)
        if (fd != keep)
            ::close(fd);
}

} // namespace

Result<void> SystemProcessStarter::start(LaunchSpec const& spec) {
    // Everything the child needs is prepared before fork: only async-signal-safe calls happen after it.
    std::vector<std::string> words;
    words.push_back(spec.program);
    words.insert(words.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string const folder = spec.working_folder ? spec.working_folder->string() : std::string{};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return Error{errno_text(errno)};

    pid_t const child = ::fork();
    if (child < 0) {
        int const error_number = errno;
        ::close(report[0]);
        ::close(report[1]);
        return Error{errno_text(error_number)};
    }
    if (child == 0) {
        // The intermediate child starts a new session and leaves at once, so the program is adopted by init
        // and never becomes our zombie.
        ::close(report[0]);
        ::setsid();
        pid_t const grandchild = ::fork();
        if (grandchild < 0)
            report_and_exit(report[1], errno);
        if (grandchild > 0)
            ::_exit(0);
        ::signal(SIGPIPE, SIG_DFL);
        close_descriptors_above_standard(report[1]);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            report_and_exit(report[1], errno);
        ::execvp(argv[0], argv.data());
        report_and_exit(report[1], errno);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error_number = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error_number, sizeof error_number);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error_number))
        return Error{errno_text(error_number)};
    return {};
}

Result<std::vector<std::filesystem::path>> NoFilePicker::pick_files(std::string const&) {
    return Error{"The file dialog needs the desktop program."};
}

} // namespace vorrel::platform
