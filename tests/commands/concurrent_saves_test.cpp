// Two processes of the command-line program writing at the same moment: one whole version wins a replaced
// document, and two new sessions of one title in one second both stay.

#include "commands/command_table.hpp"
#include "storage/session_format.hpp"
#include "storage/session_store.hpp"
#include "tests/commands/child_process.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

namespace vorrel::commands {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;

namespace {

// Rounds of each race; VORREL_RACE_ROUNDS asks for another number (the sanitizer run asks for fewer, since
// each round starts two instrumented processes).
int race_rounds() {
    char const* value = std::getenv("VORREL_RACE_ROUNDS");
    return value ? std::max(1, std::atoi(value)) : 200;
}

// Different on every line, so an interleaving of the two equals neither.
std::string payload(char version) {
    std::string out;
    while (out.size() < 256 * 1024)
        out += "version " + std::string(1, version) + " line " + std::to_string(out.size()) + "\n";
    return out;
}

} // namespace

TEST(ConcurrentSaves, TwoProcessesSavingOneDocumentLeaveOneWholeVersion) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::path const document = vorrel / "sessions" / "1700000000-fit.md";
    testing::write_all(document, "old");
    std::string const versions[] = {payload('A'), payload('B')};
    fs::path arguments[2];
    for (int version : {0, 1}) {
        arguments[version] = box.home.path() / ("save-" + std::to_string(version) + ".json");
        testing::write_all(arguments[version],
                           Json{{"path", document.string()}, {"content", versions[version]}}.dump());
    }
    std::set<std::string> last_saved;
    for (int round = 0; round < race_rounds(); ++round) {
        testing::Gate gate;
        pid_t const first = testing::start_program(box.home.path(), "save_session_file", arguments[0], gate);
        pid_t const second = testing::start_program(box.home.path(), "save_session_file", arguments[1], gate);
        gate.open();
        ASSERT_TRUE(testing::wait_for(first).succeeded) << "round " << round;
        ASSERT_TRUE(testing::wait_for(second).succeeded) << "round " << round;
        auto const now = read_all(document);
        ASSERT_TRUE(now == versions[0] || now == versions[1])
            << "round " << round << ": torn document of " << now.size() << " bytes";
        last_saved.insert(now.substr(0, 9));
        ASSERT_EQ(testing::temporaries_under(vorrel), std::vector<fs::path>{}) << "round " << round;
    }
    // Shown, not required: which save lands last is up to the scheduler.
    std::cout << "versions that were the last one saved: " << last_saved.size() << " of 2\n";
}

TEST(ConcurrentSaves, TwoSessionsOfOneTitleInOneSecondBothStay) {
    Sandbox box;
    int same_second = 0;
    int const rounds = std::min(50, race_rounds());
    for (int round = 0; round < rounds; ++round) {
        fs::path const vorrel = box.root() / ("arm-" + std::to_string(round));
        // As create_vorrel leaves it: the race under test is for the document's name, not for its folder.
        fs::create_directories(vorrel / "sessions");
        fs::path arguments[2];
        std::string const notes[] = {"first", "second"};
        for (int i : {0, 1}) {
            arguments[i] = box.home.path() / ("create-" + std::to_string(i) + ".json");
            testing::write_all(arguments[i],
                               Json{{"path", vorrel.string()},
                                    {"title", "Fit check"},
                                    {"sessionType", "Other"},
                                    {"fields", Json::array({{{"label", "Notes"}, {"value", notes[i]}}})},
                                    {"media", Json::array()}}
                                   .dump());
        }
        testing::Gate gate;
        pid_t const first = testing::start_program(box.home.path(), "create_session", arguments[0], gate);
        pid_t const second = testing::start_program(box.home.path(), "create_session", arguments[1], gate);
        gate.open();
        ASSERT_TRUE(testing::wait_for(first).succeeded) << "round " << round;
        ASSERT_TRUE(testing::wait_for(second).succeeded) << "round " << round;

        // The program reads the real clock: each document must be the whole one for its own second.
        std::set<std::string> names;
        std::set<std::string> written_notes;
        std::set<std::uint64_t> seconds;
        for (auto const& entry : fs::directory_iterator(vorrel / "sessions")) {
            std::string const name = entry.path().filename();
            auto const second_of_name = storage::session_timestamp(name);
            auto const text = read_all(entry.path());
            bool matched = false;
            for (auto const& note : notes)
                if (text == storage::render_session("Fit check", second_of_name, "Other",
                                                    {{.label = "Notes", .value = note}}, {})
                                .text) {
                    written_notes.insert(note);
                    matched = true;
                }
            EXPECT_TRUE(matched) << "round " << round << ": " << name << " is not a whole session document";
            names.insert(name);
            seconds.insert(second_of_name);
        }
        ASSERT_EQ(written_notes, (std::set<std::string>{"first", "second"})) << "round " << round;
        if (seconds.size() == 1) {
            ++same_second;
            std::string const stem = std::to_string(*seconds.begin()) + "-fit-check";
            ASSERT_EQ(names, (std::set<std::string>{stem + ".md", stem + "-2.md"})) << "round " << round;
        }
    }
    std::cout << "rounds whose two sessions fell in the same second: " << same_second << " of " << rounds
              << "\n";
    // Rounds that straddle a second prove nothing about the collision; most of them must not.
    EXPECT_GE(same_second, rounds / 2);
}

} // namespace vorrel::commands
