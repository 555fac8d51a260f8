/*
 * Checks the declared command signatures against the command table. The names must match one to
 * one, and each required key must be read before a command does any work. Commands marked
 * Access::Read must leave the disk untouched, and Arguments must refuse keys a signature does not
 * declare. Calls go through testing::call_command inside a Sandbox, with arguments built as Json
 * from each signature and sent as dumped text. Non-text keys get values from `placeholder`, so
 * each call depends only on each key's declared type.
 */
#include "commands/command_signatures.hpp"
#include "commands/command_table.hpp"
#include "tests/support/command_calls.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace vorrel::commands {

namespace {

namespace fs = std::filesystem;

// Gives a value of the declared type, so a key's type check passes and only the key left out can
// be the cause of a refusal; Number gets 5, Boolean true, Array an empty array.
Json placeholder(ArgumentType type) {
    switch (type) {
    case ArgumentType::Array:
        return Json::array();
    case ArgumentType::Number:
        return Json(5);
    case ArgumentType::Boolean:
        return Json(true);
    case ArgumentType::Text:
        break;
    }
    // The Text case breaks out of the switch to here and gets an empty text.
    return Json("");
}

// Every folder and file under `root`, each file with its bytes and its modification time.
std::map<std::string, std::string> snapshot(fs::path const& root) {
    // Keyed by path text, so two snapshots are equal only if the same entries exist and each file
    // has the same bytes and modification time; an entry that is not a regular file is recorded as
    // "folder".
    std::map<std::string, std::string> out;
    for (auto const& entry : fs::recursive_directory_iterator(root)) {
        std::string state = "folder";
        if (entry.is_regular_file())
            state = testing::read_all(entry.path()) + "@" +
                    std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count());
        out[testing::text_of(entry.path())] = state;
    }
    return out;
}

// Returns the first regular file a recursive walk meets, or an empty path if there is none; the
// walk order is not fixed, so which file is taken is not either.
fs::path first_file(fs::path const& folder) {
    for (auto const& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            return entry.path();
    return {};
}

} // namespace

// A duplicate declared name fails through insert's `second`. The declared set must then equal the
// table's names, so each table command has exactly one signature and no signature is extra.
TEST(CommandSignatures, CoverExactlyTheTable) {
    std::set<std::string> declared;
    for (auto const& signature : command_signatures())
        EXPECT_TRUE(declared.insert(std::string(signature.name)).second) << signature.name;
    auto const names = command_table().names();
    EXPECT_EQ(declared, std::set<std::string>(names.begin(), names.end()));
}

// Leaving out any one declared key must fail on that key: so every declared key is read, in the declared
// order, before the command does anything.
TEST(CommandSignatures, EachDeclaredKeyIsReadBeforeTheCommandRuns) {
    testing::Sandbox box;
    for (auto const& signature : command_signatures()) {
        // Each required key is dropped in turn while all the others are present; optional keys are
        // skipped.
        for (std::size_t left_out = 0; left_out < signature.arguments.size(); ++left_out) {
            if (signature.arguments[left_out].optional)
                continue;
            Json arguments = Json::object();
            for (std::size_t i = 0; i < signature.arguments.size(); ++i)
                if (i != left_out)
                    arguments[std::string(signature.arguments[i].key)] =
                        placeholder(signature.arguments[i].type);
            auto const key = std::string(signature.arguments[left_out].key);
            auto const answer = testing::call_command(box.services, signature.name, arguments.dump());
            // The first check holds when the command was found. The second needs an error, and it
            // must be the missing-key text for the dropped key; a success or an error naming any
            // other key fails.
            ASSERT_TRUE(answer.has_value()) << signature.name;
            ASSERT_FALSE(answer->has_value()) << signature.name << " ran without " << key;
            EXPECT_EQ(answer->error(),
                      invalid_argument_text(signature.name, key, "missing required key " + key));
        }
    }
}

// A command marked as only reading runs beside writers, so whatever path it is handed it leaves every file
// and folder as it found it.
TEST(CommandSignatures, AReadingCommandChangesNoFile) {
    testing::Sandbox box;
    fs::path const picks = box.home.path() / "picks";
    testing::write_all(picks / "photo.jpg", "\xff\xd8\xff\xe0 not really a photo");
    // The fake picker answers this file, so select_and_copy_media has a file to copy into the
    // vorrel's media folder.
    box.file_picker.answer = {picks / "photo.jpg"};
    std::string const vorrel = testing::text_of(box.root() / "arm");
    std::string const setup[][2] = {
        {"create_vorrel", R"({"name":"Arm","kind":"CAD"})"},
        {"save_start_here", Json{{"path", vorrel},
                                 {"goal", "Lift"},
                                 {"stage", "Frame"},
                                 {"problem", "Wobble"},
                                 {"constraints", "Cheap"},
                                 {"nextAction", "### Active\n- [High] Cut plates\n"}}
                                .dump()},
        {"select_and_copy_media", Json{{"path", vorrel}, {"category", "Build"}}.dump()},
        {"create_session", Json{{"path", vorrel},
                                {"title", "Frame cut"},
                                {"sessionType", "Build / Assembly"},
                                {"fields", Json::parse(R"([{"label":"What I Built","value":"Frame"}])")},
                                {"media", Json::array()}}
                               .dump()},
        {"generate_context_pack", Json{{"path", vorrel}}.dump()},
    };
    // Each setup call must answer a value; the targets below depend on the files these calls made.
    for (auto const& [name, arguments] : setup) {
        auto const answer = testing::call_command(box.services, name, arguments);
        ASSERT_TRUE(answer && *answer) << name;
    }
    // Every text argument of a reading command is tried with each of these paths in turn: the
    // vorrel folder, a session file, a media file, the context pack and the workspace root.
    std::vector<std::string> const targets = {
        vorrel,
        testing::text_of(first_file(box.root() / "arm" / "sessions")),
        testing::text_of(first_file(box.root() / "arm" / "media")),
        testing::text_of(box.root() / "arm" / "context" / "context-pack.md"),
        testing::text_of(box.root()),
    };
    // Taken once after setup and compared after every call, so any change is blamed on the command
    // and target that made it.
    auto const before = snapshot(box.home.path());
    std::size_t readers = 0;
    for (auto const& command : command_signatures()) {
        if (command.access != Access::Read)
            continue;
        ++readers;
        bool answered = false;
        for (auto const& target : targets) {
            Json arguments = Json::object();
            for (auto const& argument : command.arguments)
                arguments[std::string(argument.key)] =
                    argument.type == ArgumentType::Text ? Json(target) : placeholder(argument.type);
            auto const answer = testing::call_command(box.services, command.name, arguments.dump());
            answered = answered || (answer && *answer);
            EXPECT_EQ(snapshot(box.home.path()), before) << command.name << " on " << target;
        }
        // So the body ran to its end, not only the checks before it.
        EXPECT_TRUE(answered) << command.name << " answered no target";
    }
    // Keeps the loop from passing with nothing checked if no signature is marked Access::Read.
    EXPECT_GT(readers, 0u);
}

TEST(CommandSignatures, AReadOfAnUndeclaredKeyIsRefused) {
    // `other` is in the JSON but not in the signature of list_sessions, so reading it must fail
    // even though a value is there, while the declared `path` reads.
    Json const object = {{"path", "/x"}, {"other", "y"}};
    auto const* signature = find_signature("list_sessions");
    ASSERT_NE(signature, nullptr);
    // Built directly from the object and the signature, without going through the command table.
    Arguments const arguments(object, "list_sessions", signature);
    EXPECT_TRUE(arguments.text("path").has_value());
    auto const other = arguments.text("other");
    ASSERT_FALSE(other.has_value());
    EXPECT_EQ(other.error(),
              invalid_argument_text("list_sessions", "other", "the command does not declare this key"));
}

} // namespace vorrel::commands
