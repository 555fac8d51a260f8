#include "commands/command_table.hpp"
#include "tests/support/command_calls.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorrel::commands {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;
using testing::write_all;

namespace {

Json call(Sandbox& box, std::string_view name, Json const& arguments) {
    EXPECT_TRUE(command_table().contains(name)) << name;
    return Json::parse(call_envelope(box.services, name, arguments.dump()));
}

} // namespace

TEST(Bridge, ReadsTheArgumentsToTheirEnd) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    std::string text = R"({"path":")" + vorrel.string() + R"(","goal":"g","stage":"s","problem":"p",)" +
                       R"("constraints":"c","nextAction":"n"})";
    text += std::string(1, '\0') + "ignored?";
    auto const answer = testing::call_command(box.services, "save_start_here", text);
    ASSERT_TRUE(answer && !answer->has_value());
    EXPECT_EQ(answer->error(),
              "invalid args for command `save_start_here`: the arguments must be one JSON object");
    EXPECT_FALSE(fs::exists(box.root()));
}

TEST(ErrorTexts, AreOneLineWithControlCharactersEscapedAndLongPathsShortened) {
    Sandbox box;
    std::string const odd = (box.root() / "arm" / "sessions").string() + "/a\nb\x1b[31mc.txt";
    auto const refused = call(box, "read_session_file", {{"path", odd}});
    EXPECT_EQ(refused["error"], "Path is not a session document: " +
                                    (box.root() / "arm" / "sessions").string() + "/a\\nb\\x1b[31mc.txt");

    std::string const huge =
        testing::absolute_nowhere("") + testing::separator + std::string(10'000'000, 'a');
    auto const long_refusal = call(box, "delete_media_file", {{"path", huge}});
    std::string const error = long_refusal["error"];
    EXPECT_TRUE(error.starts_with("Path is outside the workspace: " + huge.substr(0, 20)))
        << error.substr(0, 100);
    EXPECT_LT(error.size(), 300u);
}

TEST(WritingCommands, RefuseASpecialFileAtTheTargetAndWriteThroughALinkInside) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::path const session = vorrel / "sessions" / "1700000000-a.md";
    struct Case {
        std::string command;
        fs::path target;
        Json arguments;
    };
    std::vector<Case> const cases = {
        {"save_session_file", session, {{"path", session.string()}, {"content", "# Session: b\n"}}},
        {"save_start_here",
         vorrel / "notes" / "project-direction.md",
         {{"path", vorrel.string()},
          {"goal", "g"},
          {"stage", "s"},
          {"problem", "p"},
          {"constraints", "c"},
          {"nextAction", "n"}}},
        {"generate_context_pack", vorrel / "context" / "context-pack.md", {{"path", vorrel.string()}}},
    };
    if (!testing::has_fifos)
        GTEST_SKIP() << testing::no_fifos;
    for (auto const& c : cases) {
        fs::create_directories(c.target.parent_path());
        ASSERT_EQ(testing::make_fifo(c.target), 0);
        auto const refused = call(box, c.command, c.arguments);
        EXPECT_EQ(refused["error"], "Not a regular file: " + c.target.string()) << c.command;
        EXPECT_TRUE(fs::is_fifo(c.target)) << c.command;
        fs::remove(c.target);

        // A link to a file elsewhere inside the workspace is the user's way to keep it there.
        fs::path const kept = box.root() / "archive" / c.target.filename();
        write_all(kept, "old");
        fs::create_symlink(kept, c.target);
        EXPECT_EQ(call(box, c.command, c.arguments)["ok"], true) << c.command;
        EXPECT_TRUE(fs::is_symlink(c.target)) << c.command;
        EXPECT_NE(read_all(kept), "old") << c.command;
        fs::remove(c.target);
    }

    // A link out of the workspace is not written through.
    fs::path const outside = box.home.path() / "elsewhere.md";
    write_all(outside, "mine");
    fs::create_symlink(outside, vorrel / "notes" / "project-direction.md");
    EXPECT_EQ(call(box, "save_start_here", cases[1].arguments)["error"],
              "Path is outside the workspace: " + (vorrel / "notes" / "project-direction.md").string());
    EXPECT_EQ(read_all(outside), "mine");
}

TEST(Attachments, MustLieInTheVorrelsOwnMediaFolder) {
    Sandbox box;
    fs::path const arm = box.root() / "arm";
    fs::path const other = box.root() / "other" / "media" / "photos" / "1" / "p.jpg";
    write_all(other, "jpeg");
    Json const attachment = {{"file_name", "p.jpg"},  {"path", other.string()}, {"category", "photos"},
                             {"media_type", "image"}, {"display_name", "P"},    {"caption", ""}};
    auto const refused = call(box, "create_session",
                              {{"path", arm.string()},
                               {"title", "t"},
                               {"sessionType", "Build"},
                               {"fields", Json::array()},
                               {"media", Json::array({attachment})}});
    EXPECT_EQ(refused["error"], "Attachment is not in the vorrel's media folder: " + other.string());
    EXPECT_FALSE(fs::exists(other.string() + ".vorrel-media.json"));
    EXPECT_FALSE(fs::exists(arm));
}

TEST(ToolCommands, RefuseRelativePathsAndSubfoldersLinkedOutOfTheWorkspace) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const work = box.home.path() / "work";
    fs::create_directories(work);
    fs::path const previous = fs::current_path();
    fs::current_path(work);
    for (std::string const command : {"open_subfolder", "open_vscode_subfolder", "open_freecad"}) {
        for (std::string const path : {".", "..", "arm"}) {
            auto const answer = call(box, command, {{"path", path}, {"folder", "cad"}});
            EXPECT_EQ(answer["error"], "Vorrel path must be an absolute path.") << command << " " << path;
        }
    }
    fs::current_path(previous);
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_FALSE(fs::exists(box.home.path() / "cad"));

    fs::path const arm = box.root() / "arm";
    fs::create_directories(arm);
    fs::create_directory_symlink(box.home.path(), arm / "cad");
    auto const out = call(box, "open_vscode_subfolder", {{"path", arm.string()}, {"folder", "cad"}});
    EXPECT_EQ(out["error"], "Path is outside the workspace: " + (arm / "cad").string());
    EXPECT_FALSE(fs::exists(box.home.path() / "CAD_NOTES.md"));
    EXPECT_TRUE(box.processes.started.empty());
}

} // namespace vorrel::commands

namespace vorrel::commands {

TEST(MediaCommands, ACategoryFolderLinkedOutOfTheWorkspaceIsRefusedBeforeTheDialog) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const media = box.root() / "arm" / "media";
    fs::create_directories(media);
    fs::create_directory_symlink(box.home.path(), media / "photos");
    auto const answer =
        call(box, "select_and_copy_media", {{"path", (box.root() / "arm").string()}, {"category", "Photos"}});
    EXPECT_EQ(answer["error"], "Path is outside the workspace: " + (media / "photos").string());
    EXPECT_TRUE(box.file_picker.titles.empty());
}

} // namespace vorrel::commands
