#include "commands/command_table.hpp"
#include "platform/witness.hpp"
#include "search/search_index.hpp"
#include "storage/session_format.hpp"
#include "tests/commands/child_process.hpp"
#include "tests/support/command_calls.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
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

// What "vorrel search VORREL WORD" prints, run as a process of its own in the sandbox's folders.
std::string search_in_child(testing::Sandbox const& box, fs::path const& vorrel, std::string const& word) {
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    pid_t const child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        for (auto const& [name, value] : box.environment.values)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::execl(VORREL_CLI_PROGRAM, "vorrel", "search", vorrel.c_str(), word.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string printed;
    char buffer[4096];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    EXPECT_TRUE(testing::wait_for(child).succeeded) << word;
    return printed;
}

} // namespace

// The command-line program asks the desktop program's witness over its socket and keeps the answer in the
// index: while the witness stands where the last full comparison left it, only the starting notes are
// compared, so a session changed behind its back is not found; once the witness moves, or is gone, it is.
TEST(ConcurrentSearch, TheCommandLineProgramAsksTheDesktopProgramsWitness) {
    testing::Sandbox box;
    testing::TempFolder runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
    box.environment.values["XDG_RUNTIME_DIR"] = runtime.path().string();
    struct Witness final : platform::ChangeWitness {
        std::atomic<std::uint64_t> changes = 1;
        std::optional<platform::ChangeMark> changes_seen(fs::path const&) const override {
            return platform::ChangeMark{42, changes};
        }
    } witness;
    auto server = platform::WitnessServer::start(box.environment, witness);
    ASSERT_TRUE(server);
    fs::path const vorrel = box.root() / "arm";
    auto const write_gearbox = [&](std::string const& word) {
        testing::write_all(
            vorrel / "sessions" / "gearbox.md",
            storage::render_session("Gearbox", 1700000400, "Design", {{"Notes", word}}, {}).text);
    };
    write_gearbox("pinion");
    EXPECT_NE(search_in_child(box, vorrel, "pinion").find("Gearbox"), std::string::npos);

    write_gearbox("sprocket");
    EXPECT_EQ(search_in_child(box, vorrel, "sprocket"), "");
    witness.changes = 2;
    EXPECT_NE(search_in_child(box, vorrel, "sprocket").find("Gearbox"), std::string::npos);

    write_gearbox("idler");
    server.reset();
    EXPECT_NE(search_in_child(box, vorrel, "idler").find("Gearbox"), std::string::npos);
}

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
