// A save killed at any moment leaves the document as the whole old or the whole new version, and the
// writer's temporary file, which a kill leaves behind, is never listed as a session or a media file.

#include "commands/command_table.hpp"
#include "tests/commands/child_process.hpp"
#include "tests/support/command_calls.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <poll.h>
#include <random>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace vorrel::commands {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;

namespace {

// Kills per writer; VORREL_KILLS asks for another number.
int kills_per_writer() {
    char const* value = std::getenv("VORREL_KILLS");
    return value ? std::max(1, std::atoi(value)) : 200;
}

// Large enough that writing and flushing it takes a while, and different at every line between versions, so
// a document mixing two of them equals neither.
std::string payload(char version) {
    std::string out;
    while (out.size() < 256 * 1024)
        out += "version " + std::string(1, version) + " line " + std::to_string(out.size()) + "\n";
    return out;
}

Json call(Sandbox& box, std::string_view name, Json const& arguments) {
    auto const answer = testing::call_command(box.services, name, arguments.dump());
    EXPECT_TRUE(answer && *answer) << name << ": " << (answer && !*answer ? answer->error() : "not found");
    return answer && *answer ? answer->value() : Json();
}

// The names every listing of the vorrel shows; none may be a writer's temporary file.
std::vector<std::string> stray_listed(Sandbox& box, fs::path const& vorrel, std::string_view listing) {
    std::vector<std::string> out;
    for (auto const& entry : call(box, listing, {{"path", vorrel.string()}}))
        if (testing::is_temporary_name(entry["file_name"].get<std::string>()))
            out.push_back(entry["path"].get<std::string>());
    return out;
}

struct Writer {
    std::string command;
    // The arguments of saving version 0 or 1.
    std::function<Json(int version)> arguments;
    // Checks the disk after a round that saved `version` and tidies up for the next one: the number of files
    // found torn (or under a wrong name).
    std::function<int(int version)> check;
    // The folders the writer puts its temporary files in.
    std::vector<fs::path> folders;
};

// Tells when the writer creates its first temporary file: decoding the JSON arguments takes longer than
// writing them, so a delay counted from the start of the command would mostly kill the decoding.
class WriteWatch {
  public:
    explicit WriteWatch(std::vector<fs::path> const& folders) : m_fd(::inotify_init1(IN_CLOEXEC)) {
        for (auto const& folder : folders)
            ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE);
    }
    ~WriteWatch() { ::close(m_fd); }

    // False when no temporary file came within ten seconds.
    bool wait_for_temporary() {
        alignas(inotify_event) char buffer[4096];
        while (true) {
            pollfd ready{.fd = m_fd, .events = POLLIN, .revents = 0};
            if (::poll(&ready, 1, 10000) <= 0)
                return false;
            ssize_t const length = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                auto const* event = reinterpret_cast<inotify_event const*>(buffer + at);
                if (event->len > 0 && testing::is_temporary_name(event->name))
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

  private:
    int m_fd;
};

struct Tally {
    int rounds = 0;
    int kills = 0;        // rounds whose child the kill ended
    int during_write = 0; // rounds that left a temporary file: the kill landed inside the writer
    int torn = 0;         // files found neither the whole old nor the whole new version
    int stray_listed = 0; // temporary files shown by a listing
};

// Times the writer uninterrupted (the middle of three runs) from its first temporary file to its end, then
// runs it again and again, killing it after a random delay from that same moment up to that time, until
// `kills_per_writer()` kills have ended it.
Tally kill_loop(Sandbox& box, fs::path const& vorrel, Writer const& writer) {
    using clock = std::chrono::steady_clock;
    std::string const arguments[2] = {writer.arguments(0).dump(), writer.arguments(1).dump()};
    std::vector<std::chrono::microseconds> times;
    for (int version : {0, 1, 0}) {
        WriteWatch watch(writer.folders);
        pid_t const child = testing::fork_command(box.services, writer.command, arguments[version]);
        EXPECT_TRUE(watch.wait_for_temporary());
        auto const begin = clock::now();
        EXPECT_TRUE(testing::wait_for(child).succeeded);
        times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - begin));
        EXPECT_EQ(writer.check(version), 0) << "uninterrupted save";
    }
    std::sort(times.begin(), times.end());
    auto const save_time = times[1];

    std::random_device seed_source;
    unsigned const seed = seed_source();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, save_time.count());
    Tally tally;
    // Rounds go on until `kills_per_writer()` kills have ended a writer; a kill that comes after the end is
    // not one.
    for (int round = 0; tally.kills < kills_per_writer() && round < 5 * kills_per_writer(); ++round) {
        int const version = round % 2;
        WriteWatch watch(writer.folders);
        pid_t const child = testing::fork_command(box.services, writer.command, arguments[version]);
        EXPECT_TRUE(watch.wait_for_temporary()) << "round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        ++tally.rounds;
        if (testing::wait_for(child).killed)
            ++tally.kills;
        if (!testing::temporaries_under(vorrel).empty())
            ++tally.during_write;

        int const torn = writer.check(version);
        tally.torn += torn;
        EXPECT_EQ(torn, 0) << "round " << round << ", seed " << seed;
        auto const sessions = stray_listed(box, vorrel, "list_sessions");
        auto const media = stray_listed(box, vorrel, "list_media");
        tally.stray_listed += static_cast<int>(sessions.size() + media.size());
        EXPECT_EQ(sessions, std::vector<std::string>{}) << "round " << round << ", seed " << seed;
        EXPECT_EQ(media, std::vector<std::string>{}) << "round " << round << ", seed " << seed;
        if (::testing::Test::HasFailure())
            break;
        for (auto const& temporary : testing::temporaries_under(vorrel))
            fs::remove(temporary);
    }
    std::cout << writer.command << ": " << tally.kills << " kills in " << tally.rounds << " rounds, "
              << tally.during_write << " left a temporary file; save time " << save_time.count()
              << " us; torn documents " << tally.torn << "; temporary files listed " << tally.stray_listed
              << "; seed " << seed << "\n";
    EXPECT_EQ(tally.kills, kills_per_writer()) << writer.command;
    // A loop whose kills all came too early or too late would prove nothing.
    EXPECT_GT(tally.during_write, 0) << writer.command;
    return tally;
}

} // namespace

TEST(CrashConsistency, KilledDirectionSaveLeavesTheOldOrTheNewDocument) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    std::string const versions[] = {payload('A'), payload('B')};
    auto const arguments = [&](int version) {
        return Json{{"path", vorrel.string()}, {"goal", "Lift"},         {"stage", "Frame"},
                    {"problem", "Wobble"},     {"constraints", "Cheap"}, {"nextAction", versions[version]}};
    };
    // The whole documents, as an uninterrupted save writes them.
    std::string documents[2];
    for (int version : {0, 1}) {
        call(box, "save_start_here", arguments(version));
        documents[version] = read_all(vorrel / "notes" / "project-direction.md");
    }
    Writer const writer{.command = "save_start_here",
                        .arguments = arguments,
                        .check =
                            [&](int) {
                                auto const now = read_all(vorrel / "notes" / "project-direction.md");
                                return now == documents[0] || now == documents[1] ? 0 : 1;
                            },
                        .folders = {vorrel / "notes"}};
    kill_loop(box, vorrel, writer);
}

TEST(CrashConsistency, KilledSessionSaveLeavesTheOldOrTheNewDocument) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::path const document = vorrel / "sessions" / "1700000000-fit.md";
    std::string const versions[] = {payload('A'), payload('B')};
    testing::write_all(document, versions[0]);
    auto const arguments = [&](int version) {
        return Json{{"path", document.string()}, {"content", versions[version]}};
    };
    Writer const writer{.command = "save_session_file",
                        .arguments = arguments,
                        .check =
                            [&](int) {
                                auto const now = read_all(document);
                                return now == versions[0] || now == versions[1] ? 0 : 1;
                            },
                        .folders = {document.parent_path()}};
    kill_loop(box, vorrel, writer);
}

TEST(CrashConsistency, KilledSessionCreationLeavesWholeFilesOrNone) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::path const photo = vorrel / "media" / "build" / "1700000000" / "fit.jpg";
    testing::write_all(photo, "jpeg");
    fs::path const sessions = vorrel / "sessions";
    std::string const captions[] = {payload('A'), payload('B')};
    auto const arguments = [&](int version) {
        return Json{{"path", vorrel.string()},
                    {"title", "Fit"},
                    {"sessionType", "Build / Assembly"},
                    {"fields", Json::array({{{"label", "What I Built"}, {"value", "Bracket"}}})},
                    {"media", Json::array({{{"file_name", "fit.jpg"},
                                            {"path", photo.string()},
                                            {"category", "build"},
                                            {"media_type", "image"},
                                            {"display_name", "Fit"},
                                            {"caption", captions[version]}}})}};
    };
    // The metadata file and the session document of each version, as an uninterrupted creation writes them.
    std::string metadata[2];
    std::string documents[2];
    for (int version : {0, 1}) {
        fs::path const created = call(box, "create_session", arguments(version)).get<std::string>();
        metadata[version] = read_all(photo.string() + ".vorrel-media.json");
        documents[version] = read_all(created);
        fs::remove(created);
    }
    auto const check = [&](int version) {
        auto const now = read_all(photo.string() + ".vorrel-media.json");
        int torn = now == metadata[0] || now == metadata[1] ? 0 : 1;
        // The document is there whole or not at all; it is removed so the next round writes the same name.
        for (auto const& entry : fs::directory_iterator(sessions)) {
            if (testing::is_temporary_name(entry.path().filename().native()))
                continue;
            if (entry.path().filename() != "1700000000-fit.md" ||
                read_all(entry.path()) != documents[version])
                ++torn;
            fs::remove(entry.path());
        }
        return torn;
    };
    kill_loop(box, vorrel,
              {.command = "create_session",
               .arguments = arguments,
               .check = check,
               .folders = {photo.parent_path(), sessions}});
}

} // namespace vorrel::commands
