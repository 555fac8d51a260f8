/*
 * Runs the tool commands through the command table with a Sandbox whose process starter records
 * each start or fails it with set text, so no program ever runs. It checks the notes files written
 * into the known subfolders. It checks the messages for bad paths and folder names, where nothing
 * may start and no folder may be made. It checks the messages when starting fails or a program is
 * missing. It also checks that open_freecad starts the program in the cad folder and opens that
 * folder too.
 */
#include "commands/command_table.hpp"
#include "tests/support/fakes.hpp"
#include "tools/launch.hpp"

#include <gtest/gtest.h>

namespace vorrel::tools {

namespace fs = std::filesystem;
using commands::Json;
using testing::Sandbox;

namespace {

// An unknown name gets a failed-command answer instead of reaching call_envelope.
Json call(Sandbox& box, std::string_view name, Json const& arguments) {
    if (!commands::command_table().contains(name))
        return Json{{"ok", false}, {"error", "no such command"}};
    return Json::parse(commands::call_envelope(box.services, name, arguments.dump()));
}

// Always the same arm folder inside the given box; a test that needs a clean one makes a new
// Sandbox.
fs::path make_vorrel(Sandbox& box) {
    fs::create_directories(box.root() / "arm");
    return fs::canonical(box.root() / "arm");
}

// perm_options::add keeps the existing bits and adds owner read, write and execute, enough for the
// PATH lookup to count the file as a program.
void make_executable(fs::path const& file) {
    testing::write_all(file, "#!/bin/sh\n");
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
}

} // namespace

TEST(ToolCommands, StartingFilesAreWrittenOnceFromTheTemplate) {
    struct Case {
        std::string folder;
        std::string file;
        std::string title;
    };
    std::vector<Case> const cases = {
        {"cad", "CAD_NOTES.md", "CAD NOTES"},           {"code", "CODE_NOTES.md", "CODE NOTES"},
        {"media", "MEDIA_NOTES.md", "MEDIA NOTES"},     {"context", "CONTEXT_NOTES.md", "CONTEXT NOTES"},
        {"exports", "EXPORT_NOTES.md", "EXPORT NOTES"},
    };
    Sandbox box;
    fs::path const vorrel = make_vorrel(box);
    // All folders share one sandbox; the recorded starts are cleared at the end of each case, so
    // the count of two is per folder.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::path const file = vorrel / c.folder / c.file;
        auto const answer =
            call(box, "open_vscode_subfolder", {{"path", vorrel.string()}, {"folder", c.folder}});
        ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
        EXPECT_TRUE(answer["value"].is_null());
        // The first open writes the template, whose title comes from the folder's own table entry;
        // for example, exports gets EXPORT NOTES.
        EXPECT_EQ(testing::read_all(file),
                  "# " + c.title +
                      "\n\nThis file exists so the vorrel subfolder opens with a clear starting point.\n\n"
                      "## Purpose\n\nDescribe what belongs in this folder.\n\n");

        // What the user wrote there stays, and VS Code still gets the file.
        testing::write_all(file, "my own notes\n");
        ASSERT_TRUE(
            call(box, "open_vscode_subfolder", {{"path", vorrel.string()}, {"folder", c.folder}})["ok"]);
        EXPECT_EQ(testing::read_all(file), "my own notes\n");
        // Both opens started code with the notes file, including the second one, where the file
        // already existed.
        ASSERT_EQ(box.processes.started.size(), 2u);
        std::vector<std::string> arguments = {"-n", (vorrel / c.folder).string(), file.string()};
        // On Windows the starts go through cmd, so /C code come before the arguments.
        if (testing::is_windows)
            arguments.insert(arguments.begin(), {"/C", "code"});
        for (auto const& started : box.processes.started)
            EXPECT_EQ(started.arguments, arguments);
        box.processes.started.clear();
    }
}

TEST(ToolCommands, BadInputAnswersThePathRuleTextAndStartsNothing) {
    struct Case {
        std::string command;
        std::string path; // "VORREL" stands for an existing vorrel folder
        std::optional<std::string> folder;
        std::string error;
    };
    std::string const nowhere = testing::absolute_nowhere("/arm");
    // Paths made only of whitespace count as empty, including a no-break space and an ideographic
    // space. A missing path is reported trimmed. A folder name is refused when it is empty after
    // trimming, or when it holds .., either slash, or a drive such as c:.
    std::vector<Case> cases = {
        {"open_folder", "", std::nullopt, "Vorrel path is empty."},
        {"open_vscode", " \t\n", std::nullopt, "Vorrel path is empty."},
        {"open_terminal", "\u00a0 \u3000", std::nullopt, "Vorrel path is empty."},
        {"open_freecad", "  ", std::nullopt, "Vorrel path is empty."},
        {"open_folder", " " + nowhere + " ", std::nullopt, "Vorrel path does not exist: " + nowhere},
        {"open_freecad", nowhere, std::nullopt, "Vorrel path does not exist: " + nowhere},
        {"open_subfolder", "", "cad", "Vorrel path is empty."},
        {"open_subfolder", "VORREL", "", "Folder name cannot be empty."},
        {"open_vscode_subfolder", "VORREL", "   ", "Folder name cannot be empty."},
        {"open_subfolder", "VORREL", "..", "Invalid folder name."},
        {"open_subfolder", "VORREL", "../../etc", "Invalid folder name."},
        {"open_vscode_subfolder", "VORREL", "cad..old", "Invalid folder name."},
        {"open_subfolder", "VORREL", "cad/parts", "Invalid folder name."},
        {"open_vscode_subfolder", "VORREL", "/tmp", "Invalid folder name."},
        {"open_subfolder", "VORREL", "cad\\parts", "Invalid folder name."},
        {"open_vscode_subfolder", "VORREL", "c:", "Invalid folder name."},
    };
    if (testing::is_windows) {
        // A path from the root of the current drive, or relative to a drive's current folder, is not
        // absolute; the drive letter's case does not matter.
        cases.push_back(
            {"open_folder", "/nowhere/arm", std::nullopt, "Vorrel path must be an absolute path."});
        cases.push_back(
            {"open_vscode", "C:nowhere\\arm", std::nullopt, "Vorrel path must be an absolute path."});
        cases.push_back({"open_terminal", "c:\\nowhere\\arm", std::nullopt,
                         "Vorrel path does not exist: c:\\nowhere\\arm"});
    }
    for (auto const& c : cases) {
        SCOPED_TRACE(c.command + " [" + c.path + "] [" + c.folder.value_or("-") + "]");
        Sandbox box;
        fs::path const vorrel = make_vorrel(box);
        // Only the literal VORREL is replaced by the real folder; every other path is sent as
        // written.
        Json arguments = {{"path", c.path == "VORREL" ? vorrel.string() : c.path}};
        if (c.folder)
            arguments["folder"] = *c.folder;
        auto const answer = call(box, c.command, arguments);
        EXPECT_FALSE(answer["ok"].get<bool>());
        EXPECT_EQ(answer["error"], c.error);
        EXPECT_TRUE(box.processes.started.empty());
        // No case may leave anything in the vorrel, neither a subfolder nor a notes file.
        EXPECT_TRUE(fs::is_empty(vorrel)) << "a folder was made";
    }
}

TEST(ToolCommands, StartFailuresNameWhatFailed) {
    struct Case {
        std::string command;
        std::optional<std::string> folder;
        std::string error; // "VORREL" stands for the vorrel folder
    };
    std::vector<Case> const cases = {
        {"open_folder", std::nullopt, "Explorer failed to open VORREL: Exec format error"},
        {"open_subfolder", "notes",
         "Explorer failed to open VORREL" + testing::separator + "notes: Exec format error"},
        {"open_vscode", std::nullopt, "VS Code failed to open vorrel root: Exec format error"},
        {"open_vscode_subfolder", "code",
         "VS Code failed to open VORREL" + testing::separator + "code: Exec format error"},
        {"open_terminal", std::nullopt, "Terminal failed to open at vorrel root: Exec format error"},
        {"open_freecad", std::nullopt, "FreeCAD failed to launch: Exec format error"},
        {"open_file", std::nullopt, "No application opened VORREL: Exec format error"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.command);
        Sandbox box;
        // What the PATH lookup takes for a program: an executable file, or on Windows a name with PATHEXT's.
        // Every program the plans start is there, so the failure is the system's own.
        fs::path const bin = box.home.path() / "bin";
        make_executable(bin / (testing::is_windows ? "FreeCAD.exe" : "freecad"));
        for (auto const* program : {"xdg-open", "code", "xterm"})
            make_executable(bin / program);
        box.environment.values["PATH"] = bin.string();
        box.processes.fail_with = "Exec format error";
        fs::path const vorrel = make_vorrel(box);
        Json arguments = {{"path", vorrel.string()}};
        if (c.folder)
            arguments["folder"] = *c.folder;
        auto const answer = call(box, c.command, arguments);
        std::string error = c.error;
        // Only the first VORREL is replaced; each expected message holds at most one.
        if (auto at = error.find("VORREL"); at != std::string::npos)
            error.replace(at, 6, vorrel.string());
        EXPECT_EQ(answer["error"], error);
    }

    // A program the system lacks is named, with how to install it; FreeCAD's absence is said even when the
    // folder it falls back to does not open either.
    if (!testing::is_windows) {
        std::vector<Case> const missing = {
            {"open_folder", std::nullopt,
             "Explorer failed to open VORREL: xdg-open is not installed. Install the xdg-utils package (for "
             "example: sudo apt install xdg-utils)."},
            {"open_vscode", std::nullopt,
             "VS Code failed to open vorrel root: code is not installed. Install VS Code and make sure its "
             "code "
             "command is on PATH."},
            {"open_terminal", std::nullopt,
             "Terminal failed to open at vorrel root: xterm is not installed. Install a terminal, for "
             "example: "
             "sudo apt install xterm."},
            {"open_freecad", std::nullopt,
             "FreeCAD was not found, and the CAD folder did not open either. Explorer failed to open "
             "VORREL" +
                 testing::separator +
                 "cad: xdg-open is not installed. Install the xdg-utils package (for "
                 "example: sudo apt install xdg-utils)."},
            {"open_file", std::nullopt,
             "No application opened VORREL: xdg-open is not installed. Install the xdg-utils package (for "
             "example: sudo apt install xdg-utils)."},
        };
        for (auto const& c : missing) {
            SCOPED_TRACE("missing: " + c.command);
            Sandbox box;
            // PATH points to a folder that is never created, and starts fail with the missing-file
            // text. Each message then names the program and how to install it.
            box.environment.values["PATH"] = (box.home.path() / "empty").string();
            box.processes.fail_with = "No such file or directory";
            fs::path const vorrel = make_vorrel(box);
            // The cad folder is made beforehand; the fallback opener fails too, and both failures
            // are given in one message.
            if (c.command == "open_freecad")
                fs::create_directories(vorrel / "cad");
            auto const answer = call(box, c.command, {{"path", vorrel.string()}});
            std::string error = c.error;
            if (auto at = error.find("VORREL"); at != std::string::npos)
                error.replace(at, 6, vorrel.string());
            EXPECT_EQ(answer["error"], error);
        }
    }

    // The file manager refuses a path that has gone.
    Sandbox box;
    // open_in_file_manager checks that the target exists before any start, so a path that has gone
    // starts nothing.
    auto const launcher = host_launcher(box.services);
    auto const gone = open_in_file_manager(launcher, box.home.path() / "gone");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "Target path does not exist: " + (box.home.path() / "gone").string());
    EXPECT_TRUE(box.processes.started.empty());
}

TEST(ToolCommands, FreeCadStartsInTheCadFolderWhichAlsoOpens) {
    struct Case {
        std::string label;
        LaunchPlans plans;
        bool installed;
        std::vector<std::string> started; // "CAD" stands for the cad folder
        std::string error;
    };
    // Looking only on a faked PATH keeps these cases apart from what this machine has installed.
    auto nowhere = [](platform::Environment const&) {
        FreeCadPlaces places;
        places.path_names = {"freecad"};
        return places;
    };
    LaunchPlans linux_nowhere = linux_plans();
    linux_nowhere.freecad_places = nowhere;
    LaunchPlans windows_nowhere = windows_plans();
    windows_nowhere.freecad_places = nowhere;
    std::vector<Case> const cases = {
        {"linux: found", linux_nowhere, true, {"/apps/freecad @CAD", "xdg-open [CAD]"}, ""},
        {"linux: not found",
         linux_nowhere,
         false,
         {"xdg-open [CAD]"},
         "FreeCAD was not found. CAD folder opened instead. Add freecad to PATH or install FreeCAD."},
        {"windows: found", windows_nowhere, true, {"/apps/freecad @CAD", "explorer.exe [CAD]"}, ""},
        {"windows: not found",
         windows_nowhere,
         false,
         {"explorer.exe [CAD]"},
         "FreeCAD.exe was not found. CAD folder opened instead. Add FreeCAD.exe to PATH or install FreeCAD "
         "in "
         "Program Files."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        Sandbox box;
        fs::path const vorrel = make_vorrel(box);
        Launcher const launcher{.processes = box.processes,
                                .environment = box.environment,
                                .plans = c.plans,
                                .find_on_path = [&](std::string const&) {
                                    // installed decides whether the lookup finds /apps/freecad. No
                                    // file exists there; the plans start whatever path the lookup
                                    // returns.
                                    return c.installed ? std::optional<fs::path>("/apps/freecad")
                                                       : std::nullopt;
                                }};
        auto const answer = open_freecad(launcher, vorrel.string());
        EXPECT_EQ(answer ? std::string() : answer.error(), c.error);
        // The cad folder exists afterwards whether or not the program was found.
        EXPECT_TRUE(fs::is_directory(vorrel / "cad"));
        std::vector<std::string> started;
        // Builds the same text as describe in the plans tests, using the working folder's plain
        // string.
        for (auto const& spec : box.processes.started) {
            std::string line = spec.program;
            for (auto const& argument : spec.arguments)
                line += " [" + argument + "]";
            if (spec.working_folder)
                line += " @" + spec.working_folder->string();
            started.push_back(line);
        }
        std::vector<std::string> expected = c.started;
        // Each expected line holds at most one CAD, which becomes the vorrel's cad path.
        for (auto& line : expected)
            if (auto at = line.find("CAD"); at != std::string::npos)
                line.replace(at, 3, (vorrel / "cad").string());
        EXPECT_EQ(started, expected);
    }
}

} // namespace vorrel::tools
