/*
 * Tests the socket through which one process asks another what a change witness has seen. A
 * map-backed fake witness answers marks, and Runtime builds an environment whose runtime folder is
 * open to its owner only. The address is derived from the runtime and cache folders, and is
 * refused when the runtime folder is open to the group, empty, relative or missing. A started
 * WitnessServer answers RemoteWitness queries, refuses a second start while the first lives,
 * removes its socket when destroyed, and takes over a socket file that nothing answers.
 */
#include "platform/witness.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorrel::platform {

namespace {

namespace fs = std::filesystem;

// The lock is taken here and wherever the test edits a mark, so a query served while the test
// writes reads a whole value; it is mutable so the const override can take it.
struct Witness final : ChangeWitness {
    mutable std::mutex lock;
    std::map<fs::path, ChangeMark> marks;
    std::optional<ChangeMark> changes_seen(fs::path const& folder) const override {
        std::lock_guard const held(lock);
        auto const found = marks.find(folder);
        return found == marks.end() ? std::nullopt : std::optional<ChangeMark>(found->second);
    }
};

struct Runtime {
    testing::TempFolder home;
    testing::TempFolder runtime;
    testing::FakeEnvironment environment;
    Runtime() {
        // Replacing the permissions with owner_all leaves the folder closed to group and others,
        // which witness_address requires.
        fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
        environment.values["XDG_RUNTIME_DIR"] = runtime.path().string();
        environment.values["HOME"] = home.path().string();
        environment.values["XDG_CACHE_HOME"] = (home.path() / "cache").string();
    }
};

} // namespace

TEST(Witness, AnswersOnlyFromARuntimeFolderClosedToOthers) {
    Runtime r;
    auto const address = witness_address(r.environment);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->parent_path(), r.runtime.path());
    // Another cache is another set of indexes, so another socket.
    auto other = r.environment;
    other.values["XDG_CACHE_HOME"] = (r.home.path() / "elsewhere").string();
    EXPECT_NE(witness_address(other), address);

    // Opening the folder to the group is enough for no address to be given and for start to return
    // null.
    fs::permissions(r.runtime.path(), fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
    EXPECT_EQ(witness_address(r.environment), std::nullopt);
    Witness witness;
    EXPECT_EQ(WitnessServer::start(r.environment, witness), nullptr);
    // An empty, a relative and a missing runtime folder are each refused as well.
    for (std::string const& value :
         {std::string(), std::string("relative/run"), (r.home.path() / "none").string()}) {
        r.environment.values["XDG_RUNTIME_DIR"] = value;
        EXPECT_EQ(witness_address(r.environment), std::nullopt) << value;
    }
}

TEST(Witness, AnotherProcessAsksWhatTheWitnessSays) {
    Runtime r;
    Witness witness;
    witness.marks[r.home.path() / "arm"] = ChangeMark{42, 7};
    RemoteWitness const remote(r.environment);
    // With no server listening, the remote answers nothing rather than failing.
    EXPECT_EQ(remote.changes_seen(r.home.path() / "arm"), std::nullopt);
    {
        auto const server = WitnessServer::start(r.environment, witness);
        ASSERT_TRUE(server);
        // One program answers at a time: a second start leaves the first one's socket alone.
        EXPECT_EQ(WitnessServer::start(r.environment, witness), nullptr);

        EXPECT_EQ(remote.changes_seen(r.home.path() / "arm"), (ChangeMark{42, 7}));
        EXPECT_EQ(remote.changes_seen(r.home.path() / "leg"), std::nullopt);
        // A path holding a newline and further text is answered as a folder with no mark, not read
        // as a second request.
        EXPECT_EQ(remote.changes_seen(r.home.path() / "arm\nchanges x"), std::nullopt);
        {
            std::lock_guard const held(witness.lock);
            // The next query sees 8, so each answer is taken from the witness at the time of
            // asking.
            witness.marks[r.home.path() / "arm"].changes = 8;
        }
        EXPECT_EQ(remote.changes_seen(r.home.path() / "arm"), (ChangeMark{42, 8}));
    }
    // Leaving the block destroys the server, which removes its socket file; the remote then gets
    // nothing.
    EXPECT_FALSE(fs::exists(*witness_address(r.environment)));
    EXPECT_EQ(remote.changes_seen(r.home.path() / "arm"), std::nullopt);

    // A socket left by a program that was killed is taken over.
    sockaddr_un address{};
    // Binding and closing without listening leaves a socket file at the address that nothing
    // answers, as a killed program would.
    address.sun_family = AF_UNIX;
    std::string const path = witness_address(r.environment)->string();
    // The address was zeroed, so the copied path stays nul-terminated.
    path.copy(address.sun_path, path.size());
    int const left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(left, reinterpret_cast<sockaddr const*>(&address), sizeof address), 0);
    ::close(left);
    ASSERT_TRUE(fs::exists(path));
    // start replaces the stale file and serves the current mark.
    auto const server = WitnessServer::start(r.environment, witness);
    ASSERT_TRUE(server);
    EXPECT_EQ(remote.changes_seen(r.home.path() / "arm"), (ChangeMark{42, 8}));
}

} // namespace vorrel::platform
