#include "commands/command_table.hpp"
#include "search/search_index.hpp"
#include "storage/session_format.hpp"
#include "tests/commands/child_process.hpp"
#include "tests/support/command_calls.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vorrel::search {

namespace {

namespace fs = std::filesystem;
using commands::Json;

void write_session(fs::path const& vorrel, std::string const& title, std::int64_t seconds) {
    auto const rendered =
        storage::render_session(title, seconds, "Design", {{"Notes", "servo horn " + title}}, {});
    testing::write_all(vorrel / "sessions" / rendered.file_name, rendered.text);
}

} // namespace

// Processes of their own (the desktop program and the command-line one beside it) share one index: each
// waits for the other's writes, and none fails, whether the index is being built or brought up to date.
TEST(ConcurrentSearch, ProcessesSearchingAtOnceAllAnswer) {
    testing::Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    for (int i = 0; i < 300; ++i)
        write_session(vorrel, "early " + std::to_string(i), 1700000000 + i);
    std::string const arguments =
        Json{{"path", testing::text_of(vorrel)}, {"query", "servo horn"}, {"limit", 5}}.dump();
    int const rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        // Every other round starts from no index at all.
        if (round % 2 == 0)
            fs::remove_all(box.cache.path() / "project-vorrel");
        std::vector<pid_t> children;
        for (int c = 0; c < 4; ++c)
            children.push_back(testing::fork_command(box.services, "search_vorrel", arguments));
        for (int i = 0; i < 20; ++i)
            write_session(vorrel, "late " + std::to_string(round) + " " + std::to_string(i),
                          1700100000 + round * 100 + i);
        for (auto const child : children) {
            auto const end = testing::wait_for(child);
            EXPECT_FALSE(end.killed) << "round " << round;
            EXPECT_TRUE(end.succeeded) << "round " << round;
        }
    }
    auto const found = testing::call_command(
        box.services, "search_vorrel",
        Json{{"path", testing::text_of(vorrel)}, {"query", "late "}, {"limit", 1000}}.dump());
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->size(), static_cast<std::size_t>(rounds * 20));
}

} // namespace vorrel::search
