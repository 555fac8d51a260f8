// The listing commands as the desktop program serves them: in one long-lived process, through the command
// table and into the bridge's envelope, round after round. Beside them, in the same process and the same
// rounds, their floors: the plain read loop of the session documents, and the media walk reading each
// metadata file. Rounds alternate floor and command, so drift on a shared machine falls on both alike.
//
// Prints, per benchmark, one JSON object a line: {"benchmark", "floor": [seconds...], "subject": [...]},
// for bench/measure.py to report. The command-line figures include a process's start and its first touch
// of every page it writes; these show what a window waits for once the program runs.

#include "commands/command_table.hpp"
#include "floor_reads.hpp"
#include "platform/services.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vorrel;
using Clock = std::chrono::steady_clock;

double seconds_of(std::function<std::size_t()> const& work, std::size_t& seen) {
    auto const start = Clock::now();
    seen += work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void compare(char const* benchmark, int rounds, std::function<std::size_t()> const& floor,
             std::function<std::size_t()> const& subject) {
    std::vector<double> floor_seconds;
    std::vector<double> subject_seconds;
    std::size_t seen = 0;
    // One unrecorded round first: the page cache and the allocator's free lists warm for both.
    seconds_of(floor, seen);
    seconds_of(subject, seen);
    for (int i = 0; i < rounds; ++i) {
        floor_seconds.push_back(seconds_of(floor, seen));
        subject_seconds.push_back(seconds_of(subject, seen));
    }
    nlohmann::json const line = {{"benchmark", benchmark},
                                 {"floor", floor_seconds},
                                 {"subject", subject_seconds},
                                 {"bytes_seen", seen}};
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    bool const sessions_only = argc == 4 && std::string_view(argv[3]) == "--sessions-only";
    if (argc != 3 && !sessions_only) {
        std::fprintf(stderr, "usage: vorrel-bench-commands VORREL ROUNDS [--sessions-only]\n");
        return 2;
    }
    std::string const vorrel = argv[1];
    int const rounds = std::atoi(argv[2]);
    platform::SystemEnvironment environment;
    platform::SystemClock clock;
    platform::SystemProcessStarter processes;
    platform::NoFilePicker file_picker;
    platform::Services services{environment, clock, processes, file_picker};
    std::string const arguments = nlohmann::json{{"path", vorrel}}.dump();

    // The bridge's own step for one call: the table's answer in its envelope.
    auto const command = [&](char const* name) {
        return [&services, &arguments, name]() -> std::size_t {
            std::string const sent = commands::call_envelope(services, name, arguments);
            if (!sent.starts_with(R"({"ok":true)")) {
                std::fprintf(stderr, "vorrel-bench-commands: %s failed: %s\n", name, sent.c_str());
                std::exit(1);
            }
            return sent.size();
        };
    };
    compare(
        "list_sessions", rounds,
        [&] {
            bench::Totals totals;
            bench::read_sessions(vorrel + "/sessions", totals);
            return static_cast<std::size_t>(totals.bytes);
        },
        command("list_sessions"));
    if (sessions_only)
        return 0;
    compare(
        "list_media", rounds,
        [&] {
            bench::Totals totals;
            if (DIR* listing = ::opendir((vorrel + "/media").c_str())) {
                bench::walk_media(listing, true, totals);
                ::closedir(listing);
            }
            return static_cast<std::size_t>(totals.media_entries);
        },
        command("list_media"));
    return 0;
}
