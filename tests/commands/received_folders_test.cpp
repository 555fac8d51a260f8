// Folders received from someone else: whatever they hold, the program neither crashes, freezes nor reaches
// outside the workspace.

#include "commands/command_signatures.hpp"
#include "commands/command_table.hpp"
#include "platform/scope.hpp"
#include "platform/text.hpp"
#include "tests/support/fakes.hpp"
#include "tools/launch.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace vorrel::commands {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;
using testing::write_all;

namespace {

Json call_text(Sandbox& box, std::string_view name, std::string const& arguments) {
    EXPECT_TRUE(command_table().contains(name)) << name;
    return Json::parse(call_envelope(box.services, name, arguments));
}

// The first bytes of a PNG file.
constexpr std::string_view png_bytes{"\x89PNG\r\n\x1a\n", 8};

std::string nested_arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

TEST(DeeplyNestedJson, ReadersFallBackAndEveryCommandRefusesItsArguments) {
    Sandbox box;
    std::string const deep = nested_arrays(100'000);
    fs::path const vorrel = box.root() / "robot-arm";
    write_all(vorrel / "vorrel.json", R"({"name":)" + deep + R"(,"slug":"s","kind":"CAD","path":"p"})");
    write_all(vorrel / "media" / "photos" / "shot.png", "png");
    write_all(vorrel / "media" / "photos" / "shot.png.vorrel-media.json",
              R"({"display_name":"x","caption":)" + deep + "}");
    std::string const path_argument = Json{{"path", vorrel.string()}}.dump();

    // Each file reader keeps the fallback it has for any text it cannot use.
    auto const listed = call_text(box, "list_vorrels", "{}");
    ASSERT_TRUE(listed["ok"].get<bool>()) << listed.dump().substr(0, 200);
    EXPECT_EQ(listed["value"][0]["name"], "robot arm");
    auto const media = call_text(box, "list_media", path_argument);
    ASSERT_TRUE(media["ok"].get<bool>()) << media.dump().substr(0, 200);
    EXPECT_EQ(media["value"][0]["display_name"], "shot");
    auto const pack = call_text(box, "generate_context_pack", path_argument);
    ASSERT_TRUE(pack["ok"].get<bool>()) << pack.dump().substr(0, 200);
    EXPECT_NE(read_all(vorrel / "context" / "context-pack.md").find("shot"), std::string::npos);

    // Arguments are refused before any command runs, whichever it is.
    for (auto const& name : command_table().names()) {
        auto const refused =
            call_text(box, name, R"({"path":)" + Json(vorrel.string()).dump() + R"(,"x":)" + deep + "}");
        EXPECT_EQ(refused["error"],
                  "invalid args for command `" + name + "`: the arguments must be one JSON object");
    }
    // Nesting an ordinary document could hold is read as before.
    auto const shallow =
        call_text(box, "list_media",
                  R"({"path":)" + Json(vorrel.string()).dump() + R"(,"x":)" + nested_arrays(100) + "}");
    EXPECT_TRUE(shallow["ok"].get<bool>()) << shallow.dump();
}

TEST(LongPaths, AreJudgedInTimeForEveryCommandAndADeepRealPathStillCounts) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    // Folders nested as deep as a path the system takes allows, inside the workspace. Windows takes paths
    // beyond its short limit only with a prefix the core does not use, so the deep path is a POSIX case.
    if (!testing::is_windows) {
        fs::path deep = vorrel / "media";
        fs::create_directories(deep);
        while (deep.native().size() < 3500) {
            deep /= "a-folder-of-the-tree";
            fs::create_directory(deep);
        }
        std::ofstream(deep / "x.png") << "png";
        auto const deleted =
            call_text(box, "delete_media_file", Json{{"path", (deep / "x.png").string()}}.dump());
        EXPECT_TRUE(deleted["ok"].get<bool>()) << deleted.dump();
        EXPECT_FALSE(fs::exists(deep / "x.png"));
    } else {
        fs::create_directories(vorrel);
    }

    // A path in a received vorrel.json reaches every command of its window. Longer than the system takes, it
    // is refused without a look at each of its thousands of folders (which took seconds per command).
    std::string long_path = vorrel.string();
    while (long_path.size() < 40'000)
        long_path += "/a";
    for (auto const& signature : command_signatures()) {
        if (signature.arguments.empty() || signature.arguments[0].key != "path")
            continue;
        Json arguments = Json::object();
        for (auto const& argument : signature.arguments)
            arguments[std::string(argument.key)] =
                argument.type == ArgumentType::Array ? Json::array() : Json("x");
        arguments["path"] = long_path;
        auto const answer = call_text(box, signature.name, arguments.dump());
        EXPECT_FALSE(answer["ok"].get<bool>()) << signature.name;
    }
    EXPECT_TRUE(box.processes.started.empty());
    EXPECT_TRUE(box.file_picker.titles.empty());
}

TEST(MediaWalk, FollowsLinksInsideTheWorkspaceAndNoneLeadingOut) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const outside = box.home.path() / "outside";
    write_all(outside / "secret.png", "png");
    write_all(outside / "secret.png.vorrel-media.json", R"({"display_name":"Secret","caption":"secret"})");
    fs::path const arm = box.root() / "arm";
    write_all(arm / "media" / "photos" / "a.png", "png");
    write_all(box.root() / "shared" / "inside.png", "png");
    fs::create_directory_symlink(box.root() / "shared", arm / "media" / "shared");
    fs::create_directory_symlink(outside, arm / "media" / "out");
    fs::create_directory_symlink("../../../../../outside", arm / "media" / "photos" / "relative-out");
    fs::create_symlink(outside / "secret.png", arm / "media" / "photos" / "file-out.png");
    // A whole media folder that is a link out of the workspace is refused before any walk.
    fs::path const other = box.root() / "other";
    fs::create_directories(other);
    fs::create_directory_symlink(outside, other / "media");

    auto const listed = call_text(box, "list_media", Json{{"path", arm.string()}}.dump());
    ASSERT_TRUE(listed["ok"].get<bool>()) << listed.dump();
    std::vector<std::string> paths;
    for (auto const& entry : listed["value"])
        paths.push_back(entry["path"]);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{(arm / "media" / "photos" / "a.png").string(),
                                               (arm / "media" / "shared" / "inside.png").string()}));
    EXPECT_EQ(call_text(box, "list_media", Json{{"path", other.string()}}.dump())["error"],
              "Path is outside the workspace: " + (other / "media").string());

    auto const pack = call_text(box, "generate_context_pack", Json{{"path", arm.string()}}.dump());
    ASSERT_TRUE(pack["ok"].get<bool>()) << pack.dump();
    std::string const text = read_all(arm / "context" / "context-pack.md");
    EXPECT_NE(text.find("inside"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
}

TEST(OpenFile, PassesOnlyHttpAndHttpsAddresses) {
    Sandbox box;
    struct Case {
        std::string target;
        bool started;
    };
    std::vector<Case> const cases = {
        {"https://example.com/a?b=c", true},
        {"HTTP://example.com/", true},
        {"mailto:a@b?attach=/etc/passwd", false},
        {"MAILTO:a@b", false},
        {"tel:+100", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"x-scheme-handler+v1.2:anything", false},
        {"https:no-slashes", false},
    };
    for (auto const& c : cases) {
        box.processes.started.clear();
        auto const answer = call_text(box, "open_file", Json{{"path", c.target}}.dump());
        EXPECT_EQ(answer["ok"].get<bool>(), c.started) << c.target;
        EXPECT_EQ(box.processes.started.size(), c.started ? 1u : 0u) << c.target;
        if (!c.started) {
            EXPECT_EQ(answer["error"], "Only http and https web addresses can be opened: " + c.target);
        }
        // The opening itself holds the rule too, whoever calls it.
        box.processes.started.clear();
        EXPECT_EQ(tools::open_file(tools::host_launcher(box.services), c.target).has_value(), c.started)
            << c.target;
        EXPECT_EQ(box.processes.started.size(), c.started ? 1u : 0u) << c.target;
    }
}

// A received file the desktop's opener would run rather than show is not handed on unasked, whatever its
// name says: the page learns what it is, asks, and opens it with open_file_confirmed.
TEST(OpenFile, AFileTheOpenerMayRunIsOpenedOnlyAfterTheQuestion) {
    Sandbox box;
    fs::path const media = box.root() / "arm" / "media" / "photos";
    fs::create_directories(media);
    struct Case {
        std::string name;
        std::string bytes;
        bool executable;
        std::string kind;
    };
    std::vector<Case> cases = {
        {"run.desktop", "[Desktop Entry]\nExec=sh -c 'touch /tmp/owned'\n", false, "a desktop launcher"},
        // Shows as "ahs.png" where the direction control is obeyed.
        {"a\u202egnp.sh", "echo owned\n", false, "a shell script"},
        {"wiring-photo.jpg", "#!/bin/sh\necho owned\n", false, "a script"},
        {"photo.png",
         std::string("\x7f"
                     "ELF\x02\x01",
                     6),
         false, "a program"},
        {"photo.PNG", std::string(png_bytes), false, ""},
    };
#ifndef _WIN32
    // Windows has no executable bit: there a program is known by its name's ending, as above.
    cases.push_back({"notes", "plain words\n", true, "an executable file"});
#endif
    for (auto const& c : cases) {
        fs::path const file = media / c.name;
        write_all(file, c.bytes);
        fs::permissions(file,
                        c.executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        std::string const args = Json{{"path", file.string()}}.dump();

        auto const kind = call_text(box, "runnable_kind", args);
        ASSERT_TRUE(kind["ok"].get<bool>()) << kind.dump();
        EXPECT_EQ(kind["value"], c.kind) << c.name;

        box.processes.started.clear();
        auto const plain = call_text(box, "open_file", args);
        if (c.kind.empty()) {
            EXPECT_TRUE(plain["ok"].get<bool>()) << plain.dump();
            EXPECT_EQ(box.processes.started.size(), 1u) << c.name;
            continue;
        }
        EXPECT_EQ(plain["error"], text::shown_path(file.string()) + " is " + c.kind +
                                      ", which opening may run. It is opened only after the user is asked.");
        EXPECT_TRUE(box.processes.started.empty()) << c.name;

        auto const confirmed = call_text(box, "open_file_confirmed", args);
        EXPECT_TRUE(confirmed["ok"].get<bool>()) << confirmed.dump();
        ASSERT_EQ(box.processes.started.size(), 1u) << c.name;
        EXPECT_EQ(box.processes.started[0].arguments.back(), file.string());
    }
    // A folder is shown by the file manager, never run.
    EXPECT_EQ(call_text(box, "runnable_kind", Json{{"path", media.string()}}.dump())["value"], "");
    // The confirmed opening keeps every other rule: only http and https addresses, only the workspace.
    EXPECT_EQ(call_text(box, "open_file_confirmed",
                        Json{{"path", "mailto:a@b?attach=/etc/passwd"}}.dump())["error"],
              "Only http and https web addresses can be opened: mailto:a@b?attach=/etc/passwd");
    EXPECT_FALSE(
        call_text(box, "open_file_confirmed", Json{{"path", "/etc/passwd"}}.dump())["ok"].get<bool>());
}

TEST(LargeArguments, AreRefusedWithOneErrorBeforeAnyCommandRuns) {
    Sandbox box;
    fs::path const session = box.root() / "arm" / "sessions" / "1700000000-a.md";
    fs::create_directories(session.parent_path());
    std::string const prefix = R"({"path":)" + Json(session.string()).dump() + R"(,"content":")";
    std::string arguments = prefix;
    arguments.append((64u << 20) - prefix.size() - 2, 'a');
    arguments += "\"}";
    ASSERT_EQ(arguments.size(), 64u << 20);
    // At the limit the document is saved; one byte more and nothing runs.
    auto const saved = call_text(box, "save_session_file", arguments);
    EXPECT_TRUE(saved["ok"].get<bool>()) << saved.dump().substr(0, 200);
    fs::remove(session);
    arguments.insert(prefix.size(), "a");
    auto const refused = call_text(box, "save_session_file", arguments);
    EXPECT_EQ(refused["error"], "The arguments of command `save_session_file` are larger than 64 MiB.");
    EXPECT_FALSE(fs::exists(session));
}

TEST(CheckedPaths, AFolderSwappedForALinkMeanwhileNeverLeadsOutside) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const sessions = box.root() / "arm" / "sessions";
    fs::path const kept = box.root() / "arm" / "kept";
    fs::path const outside = box.home.path() / "outside";
    write_all(sessions / "1700000000-b.md", "# Session: inside\n");
    write_all(outside / "1700000000-b.md", "# Session: outside\n");
    // Another program (a sync client) moves the folder away and a link to outside into its place, and back.
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        std::error_code ignored;
        while (!done) {
            fs::rename(sessions, kept, ignored);
            fs::create_directory_symlink(outside, sessions, ignored);
            fs::remove(sessions, ignored);
            fs::rename(kept, sessions, ignored);
        }
    });
    std::string const save =
        Json{{"path", (sessions / "1700000000-a.md").string()}, {"content", "# Session: a\n"}}.dump();
    std::string const read = Json{{"path", (sessions / "1700000000-b.md").string()}}.dump();
    for (int round = 0; round < 2000; ++round) {
        call_text(box, "save_session_file", save);
        auto const answer = call_text(box, "read_session_file", read);
        if (answer["ok"].get<bool>()) {
            ASSERT_EQ(answer["value"], "# Session: inside\n") << "round " << round;
        }
    }
    done = true;
    swapper.join();
    // Nothing outside was written, not even a temporary file.
    std::vector<std::string> outside_names;
    for (auto const& entry : fs::directory_iterator(outside))
        outside_names.push_back(entry.path().filename().string());
    EXPECT_EQ(outside_names, std::vector<std::string>{"1700000000-b.md"});
    EXPECT_EQ(read_all(outside / "1700000000-b.md"), "# Session: outside\n");
    // Left alone, the folder is written as ever.
    EXPECT_TRUE(call_text(box, "save_session_file", save)["ok"].get<bool>());
    EXPECT_EQ(read_all(sessions / "1700000000-a.md"), "# Session: a\n");
}

TEST(CheckedPaths, AFileOpenedForTheAssetSchemeIsTheOneChecked) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const photos = box.root() / "arm" / "media" / "photos";
    fs::path const kept = box.root() / "arm" / "media" / "kept";
    fs::path const outside = box.home.path() / "outside";
    write_all(photos / "a.png", "inside");
    write_all(outside / "a.png", "outside");
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        std::error_code ignored;
        while (!done) {
            fs::rename(photos, kept, ignored);
            fs::create_directory_symlink(outside, photos, ignored);
            fs::remove(photos, ignored);
            fs::rename(kept, photos, ignored);
        }
    });
    for (int round = 0; round < 2000; ++round) {
        auto const fd = platform::open_file_inside(box.root(), photos / "a.png");
        if (!fd)
            continue;
        char bytes[16] = {};
        auto const got = ::read(*fd, bytes, sizeof bytes);
        ::close(*fd);
        ASSERT_EQ(std::string(bytes, got > 0 ? static_cast<std::size_t>(got) : 0), "inside")
            << "round " << round;
    }
    done = true;
    swapper.join();
    // Left alone, the file is served as ever.
    auto const fd = platform::open_file_inside(box.root(), photos / "a.png");
    ASSERT_TRUE(fd.has_value());
    ::close(*fd);
    EXPECT_FALSE(platform::open_file_inside(box.root(), box.root() / "arm" / "media" / "photos"));
    EXPECT_FALSE(platform::open_file_inside(box.root(), outside / "a.png"));
}

} // namespace vorrel::commands
