#include "platform/services.hpp"
#include "platform/fs.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace vorrel::platform {

std::optional<std::string> SystemEnvironment::get(std::string_view name) const {
    char const* value = std::getenv(std::string(name).c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

namespace {

// What the children tell the starter through the report pipe. Only the first report is read: the program's
// own failure to start comes before any end the intermediate child sees.
struct Report {
    enum Kind : int { None, StartFailed, Exited, Signalled } kind = None;
    int value = 0;
};

void send_report(int pipe_fd, Report report) {
    ssize_t ignored = ::write(pipe_fd, &report, sizeof report);
    (void)ignored;
}

[[noreturn]] void report_and_exit(int pipe_fd, int error_number) {
    send_report(pipe_fd, {Report::StartFailed, error_number});
    ::_exit(127);
}

// In the intermediate child: polls the program for the watch's length and reports a failed end. Only
// async-signal-safe calls: the host forks from a process with threads.
void watch_for_failure(int pipe_fd, pid_t program, std::chrono::milliseconds watch) {
    constexpr long step_ms = 10;
    timespec const step{0, step_ms * 1000 * 1000};
    for (long waited = 0; waited <= watch.count(); waited += step_ms) {
        int status = 0;
        pid_t const ended = ::waitpid(program, &status, WNOHANG);
        if (ended == program) {
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                send_report(pipe_fd, {Report::Exited, WEXITSTATUS(status)});
            else if (WIFSIGNALED(status))
                send_report(pipe_fd, {Report::Signalled, WTERMSIG(status)});
            return;
        }
        if (ended < 0 && errno != EINTR)
            return;
        ::nanosleep(&step, nullptr);
    }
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
    std::chrono::milliseconds const watch = spec.watch_for_failure;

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
        // The intermediate child starts a new session, watches the program when asked to and leaves, so a
        // program still running is adopted by init and one that ended was reaped here: neither becomes our
        // zombie.
        ::close(report[0]);
        ::setsid();
        pid_t const grandchild = ::fork();
        if (grandchild < 0)
            report_and_exit(report[1], errno);
        if (grandchild > 0) {
            if (watch.count() > 0)
                watch_for_failure(report[1], grandchild, watch);
            ::_exit(0);
        }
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
    Report got{};
    ssize_t read_bytes;
    do {
        read_bytes = ::read(report[0], &got, sizeof got);
    } while (read_bytes < 0 && errno == EINTR);
    ::close(report[0]);
    if (read_bytes != static_cast<ssize_t>(sizeof got))
        return {};
    switch (got.kind) {
    case Report::StartFailed:
        return Error{errno_text(got.value)};
    case Report::Exited:
        return Error{spec.program + " ended with exit status " + std::to_string(got.value) + "."};
    case Report::Signalled:
        return Error{spec.program + " was ended by signal " + std::to_string(got.value) + "."};
    case Report::None:
        break;
    }
    return {};
}

Result<std::vector<std::filesystem::path>> NoFilePicker::pick_files(std::string const&) {
    return Error{"The file dialog needs the desktop program."};
}

} // namespace vorrel::platform
