/*
 * Runs every command that takes a path through each case of the shared traversal table and checks
 * the verdict against where the path really points. Each command is described by a PathCommand: a
 * builder that puts the case's path into that command's arguments, and which place of the path it
 * judges. place_for turns a case into the single place the command should see. Inside, the call
 * must not be refused for scope. Relative paths, NUL paths and places outside must be refused with
 * a fitting error, and a snapshot of the home folder, the fake process list and the fake file
 * picker show that a refusal left everything as it was.
 */
#include "commands/command_table.hpp"
#include "tests/support/traversal_cases.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace vorrel::commands {

namespace fs = std::filesystem;
using testing::Place;
using testing::Sandbox;

namespace {

// Serializes the arguments itself, so callers pass Json, and first checks the name is in the
// table, so a misspelt command fails here rather than as a puzzling refusal.
Json call(Sandbox& box, std::string_view name, Json const& arguments) {
    EXPECT_TRUE(command_table().contains(name)) << name;
    return Json::parse(call_envelope(box.services, name, arguments.dump()));
}

// Every entry under the home folder with its kind and content: what a refused command must leave as it was.
std::map<std::string, std::string> snapshot(fs::path const& home) {
    // Keyed by path string, so two snapshots compare equal whatever order the walk meets entries
    // in.
    std::map<std::string, std::string> out;
    for (auto const& entry : fs::recursive_directory_iterator(home)) {
        std::string state;
        // A link is recorded by its target text and not walked, since the iterator by default does
        // not follow directory links; a link leading outside therefore never pulls outside files
        // into the picture.
        if (entry.is_symlink())
            state = "link " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            state = "file " + testing::read_all(entry.path());
        else
            state = "other";
        // Folders count as "other", so a folder created or removed by a refused command still
        // changes the map.
        out[entry.path().string()] = state;
    }
    return out;
}

// Which place of a path a command judges: where its links lead, where the entry itself stands (deleting
// removes the entry), or both (an attachment is read where it leads and gets its metadata file beside it).
enum class Judged { Followed, Entry, Both };

// One command under test, with how to build its arguments and how its verdict is to be judged.
struct PathCommand {
    std::string name;
    // Takes the sandbox so the builder can place the tested path somewhere other than the vorrel
    // argument, as the attachment case of create_session does.
    std::function<Json(Sandbox const&, std::string const&)> arguments;
    Judged judged = Judged::Followed;
    bool tool = false; // the external-tool path rule checks that the path exists first
    // Judging both places, a command may find the entry in the wrong place of the workspace before it
    // finds where the entry leads; that refusal is as good.
    std::string wrong_place_text = "";
};

// With Both, a path whose link leads inside is judged by where its entry stands; otherwise by
// where it leads. For example, an entry inside whose link leads outside gives Outside, and so does
// an entry outside whose link leads inside.
Place place_for(PathCommand const& command, testing::TraversalCase const& c) {
    switch (command.judged) {
    case Judged::Followed:
        return c.followed;
    case Judged::Entry:
        return c.entry;
    case Judged::Both:
        return c.followed == Place::Inside ? c.entry : c.followed;
    }
    // Reached only for a value outside the three enumerators.
    return c.followed;
}

// create_session appears twice: once with the tested path as the vorrel, once with it as an
// attachment of a vorrel inside the workspace.
std::vector<PathCommand> path_commands() {
    auto const just_path = [](Sandbox const&, std::string const& path) { return Json{{"path", path}}; };
    auto const session = [](std::string const& vorrel, Json media) {
        return Json{{"path", vorrel},
                    {"title", "t"},
                    {"sessionType", "Build"},
                    {"fields", Json::array()},
                    {"media", std::move(media)}};
    };
    return {
        {"save_start_here",
         [](Sandbox const&, std::string const& path) {
             return Json{{"path", path},   {"goal", "g"},        {"stage", "s"},
                         {"problem", "p"}, {"constraints", "c"}, {"nextAction", "n"}};
         }},
        {"read_project_direction", just_path},
        {"start_here_exists", just_path},
        {"create_session",
         [=](Sandbox const&, std::string const& path) { return session(path, Json::array()); }},
        {"create_session",
         [=](Sandbox const& box, std::string const& path) {
             Json const attachment = {{"file_name", "x"},     {"path", path},       {"category", "other"},
                                      {"media_type", "file"}, {"display_name", ""}, {"caption", ""}};
             // The vorrel is root/arm, always inside, so only the attachment path decides the
             // verdict.
             return session((box.root() / "arm").string(), Json::array({attachment}));
         },
         Judged::Both},
        {"list_sessions", just_path},
        {"summarize_sessions", just_path},
        {"list_sessions_citing_media",
         [](Sandbox const&, std::string const& path) {
             // The media argument is derived from the same path, so both arguments sit in the
             // place under test.
             return Json{{"path", path}, {"media", path + "/media/a.png"}};
         }},
        {"read_session_file", just_path, Judged::Both, false, "Path is not a session document: "},
        {"save_session_file",
         [](Sandbox const&, std::string const& path) {
             return Json{{"path", path}, {"content", "# Session: x\n"}};
         },
         Judged::Both, false, "Path is not a session document: "},
        {"delete_session_file", just_path, Judged::Entry},
        {"select_and_copy_media",
         [](Sandbox const&, std::string const& path) {
             return Json{{"path", path}, {"category", "c"}};
         }},
        {"list_media", just_path},
        {"summarize_media", just_path},
        {"delete_media_file", just_path, Judged::Entry},
        {"generate_context_pack", just_path},
        {"read_context_pack", just_path},
        {"open_context_pack", just_path},
        {"open_folder", just_path, Judged::Followed, true},
        {"open_subfolder",
         [](Sandbox const&, std::string const& path) {
             return Json{{"path", path}, {"folder", "cad"}};
         },
         Judged::Followed, true},
        {"open_vscode", just_path, Judged::Followed, true},
        {"open_vscode_subfolder",
         [](Sandbox const&, std::string const& path) {
             return Json{{"path", path}, {"folder", "cad"}};
         },
         Judged::Followed, true},
        {"open_terminal", just_path, Judged::Followed, true},
        {"open_freecad", just_path, Judged::Followed, true},
        {"open_file", just_path},
        {"runnable_kind", just_path},
        {"open_file_confirmed", just_path},
    };
}

} // namespace

TEST(CommandScope, EveryPathArgumentMeetsTheTraversalTable) {
    VORREL_SKIP_WITHOUT_LINKS();
    for (auto const& command : path_commands()) {
        // No upper bound in the loop header: the cases come from the fresh fixture built each
        // round, and the loop ends once the index reaches their count.
        for (std::size_t i = 0;; ++i) {
            // A fresh fixture for every call: a command that is allowed to change something inside must not
            // change the verdict of the next case.
            Sandbox box;
            testing::make_traversal_fixture(box);
            auto const cases = testing::traversal_cases(box);
            if (i == cases.size())
                break;
            auto const& c = cases[i];
            std::string const where = command.name + " " + c.address;
            // Taken before the call, so any change the command makes is caught below when it is
            // refused.
            auto const before = snapshot(box.home.path());

            auto const answer = call(box, command.name, command.arguments(box, c.path()));
            // Empty when the call succeeded, so the starts_with checks below then fail with the
            // answer printed.
            std::string const error = answer.value("error", "");
            Place const place = place_for(command, c);

            // Tool commands check that the path exists before the workspace rule, so an outside
            // path that does not exist is refused as missing instead.
            bool const exists_for_tool = command.tool && fs::exists(fs::path(c.path()));
            switch (place) {
            case Place::Inside:
                EXPECT_FALSE(error.starts_with("Path is outside the workspace")) << where << ": " << error;
                // An allowed command may write inside, so the unchanged-state checks below are
                // skipped.
                continue;
            case Place::Outside:
                if (command.tool && !exists_for_tool)
                    EXPECT_TRUE(error.starts_with("Vorrel path does not exist: ")) << where << ": " << error;
                else
                    EXPECT_TRUE(
                        error.starts_with("Path is outside the workspace: ") ||
                        (!command.wrong_place_text.empty() && error.starts_with(command.wrong_place_text)))
                        << where << ": " << error;
                break;
            case Place::Relative:
                // An empty address reaches the command as an empty path and gets its own message.
                EXPECT_TRUE(error.find("must be an absolute path") != std::string::npos ||
                            error == "Vorrel path is empty.")
                    << where << ": " << error;
                break;
            case Place::Nul:
                // A NUL in a path is refused while the arguments are decoded, before the command
                // runs.
                EXPECT_TRUE(error.starts_with("invalid args `")) << where << ": " << error;
                break;
            }
            // Refused: nothing on disk changed, no program started, no dialog shown.
            EXPECT_EQ(snapshot(box.home.path()), before) << where;
            EXPECT_TRUE(box.processes.started.empty()) << where;
            EXPECT_TRUE(box.file_picker.titles.empty()) << where;
        }
    }
}

} // namespace vorrel::commands
