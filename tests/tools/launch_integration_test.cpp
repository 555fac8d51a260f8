// The real commands with the real process starter. The programs they start are small recording scripts
// put first (and alone) on PATH in a throw-away HOME: each writes its name, arguments and working folder
// to a file, which the test waits for, since the programs run detached.

#include "commands/command_table.hpp"
#include "tests/support/fakes.hpp"
#include "tools/freecad_lookup.hpp"
#include "tools/launch.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

namespace vorrel::tools {

namespace fs = std::filesystem;
using commands::Json;

namespace {

// Runs the real command table with the real process starter, so the programs actually start. SetUp
// saves HOME and PATH and points both into a temporary home, then creates its bin and records
// folders; this must happen before any recorder is installed, and TearDown puts the saved values
// back. Commands are called through the same JSON envelope a real caller uses. Each recorder's
// file is then read back to compare the program, its arguments and the resolved working folder.
// take_record deletes each file once read, so the same program can be checked again in the same
// test.
struct Record {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;
};

class RealLaunch : public ::testing::Test {
  protected:
    // remember runs before setenv so that TearDown restores the values the process had before the
    // test. home() already works here because m_home is a member, made when the fixture is
    // constructed.
    void SetUp() override {
        remember("PATH");
        remember("HOME");
        ::setenv("HOME", home().c_str(), 1);
        ::setenv("PATH", bin().c_str(), 1);
        fs::create_directories(bin());
        fs::create_directories(records());
    }

    // Values are restored in the order they were saved. A variable that was unset before the test
    // is unset again, not left at the temporary value.
    void TearDown() override {
        for (auto const& [name, value] : m_saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

    fs::path home() const { return m_home.path(); }
    fs::path bin() const { return home() / "bin"; }
    fs::path records() const { return home() / "records"; }

    // A program that records how it was started under `record`, by default its own name.
    void install_recorder(fs::path const& program, std::string record = {}) {
        // With no record name the file is named after the program. For example, bin/xdg-open
        // writes to records/xdg-open, while a name such as freecad-folder lets two copies of one
        // program be told apart.
        if (record.empty())
            record = program.filename().string();
        fs::path const out = records() / record;
        // The block writes to out.part and renames it only if every printf succeeded, so
        // take_record never reads a half-written file. pwd -P prints the folder with links
        // resolved, which is why the expected folders are canonical paths.
        testing::write_all(program,
                           "#!/bin/sh\n"
                           "out='" +
                               out.string() +
                               "'\n"
                               "{\n"
                               "  printf 'program=%s\\n' \"$0\"\n"
                               "  for argument in \"$@\"; do printf 'arg=%s\\n' \"$argument\"; done\n"
                               "  printf 'folder=%s\\n' \"$(pwd -P)\"\n"
                               "} > \"$out.part\" && /bin/mv \"$out.part\" \"$out\"\n");
        // replace leaves exactly owner read, write and execute. Without the execute bit the
        // starter could not run the script.
        fs::permissions(program, fs::perms::owner_all, fs::perm_options::replace);
    }

    // Waits for the record to appear (bounded, so a program that never starts fails the test), reads it
    // and removes it so the next start of the same program can be seen.
    std::optional<Record> take_record(std::string const& record) {
        fs::path const file = records() / record;
        // At most 1000 tries of 20 ms each, about 20 seconds, before the record counts as missing.
        for (int tries = 0; tries < 1000 && !fs::exists(file); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!fs::exists(file))
            return std::nullopt;
        Record out;
        std::string const text = testing::read_all(file);
        // The file is removed before its text is parsed, so the next start of the same program
        // writes a fresh record instead of this one being read again.
        fs::remove(file);
        // Each line is key=value; a line that matches none of the three prefixes is skipped. The
        // recorder ends every line with a newline, so at moves just past each one.
        for (std::size_t at = 0; at < text.size();) {
            std::size_t const end = text.find('\n', at);
            std::string const line = text.substr(at, end - at);
            if (line.starts_with("program="))
                out.program = line.substr(8);
            else if (line.starts_with("arg="))
                out.arguments.push_back(line.substr(4));
            else if (line.starts_with("folder="))
                out.folder = line.substr(7);
            at = end + 1;
        }
        return out;
    }

    // An unknown name gets the same answer shape as a failed command instead of reaching
    // call_envelope.
    Json call(std::string_view name, Json const& arguments) {
        if (!commands::command_table().contains(name))
            return Json{{"ok", false}, {"error", "no such command"}};
        // Arguments go in as dumped text and the answer comes back parsed, the same text route a
        // real caller takes.
        return Json::parse(commands::call_envelope(m_services, name, arguments.dump()));
    }

    // Creates a CAD-kind vorrel through the command itself and returns its canonical path, so the
    // path matches the folders that pwd -P reports in the records.
    fs::path create_vorrel(std::string const& name) {
        auto const created = call("create_vorrel", {{"name", name}, {"kind", "CAD"}});
        EXPECT_TRUE(created["ok"].get<bool>()) << created.dump();
        return fs::canonical(created["value"]["path"].get<std::string>());
    }

    static void expect_null(Json const& answer) {
        EXPECT_TRUE(answer["ok"].get<bool>()) << answer.dump();
        EXPECT_TRUE(answer["value"].is_null()) << answer.dump();
    }

    void expect_record(std::string const& record, fs::path const& program,
                       std::vector<std::string> const& arguments, fs::path const& folder) {
        auto const got = take_record(record);
        // On failure, ASSERT leaves only this helper; the calling test goes on to its next step.
        ASSERT_TRUE(got) << record << " did not start";
        EXPECT_EQ(got->program, program.string());
        EXPECT_EQ(got->arguments, arguments);
        EXPECT_EQ(got->folder, folder.string());
    }

  private:
    // An unset variable is stored as nullopt, so TearDown can tell it apart from one that was set
    // to an empty value.
    void remember(std::string const& name) {
        char const* value = std::getenv(name.c_str());
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    testing::TempFolder m_home;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    platform::SystemEnvironment m_environment;
    platform::SystemClock m_clock;
    platform::SystemProcessStarter m_processes;
    platform::NoFilePicker m_file_picker;
    // Services is built from references to the four members above, so they must be declared, and
    // therefore constructed, before it.
    platform::Services m_services{m_environment, m_clock, m_processes, m_file_picker};
};

} // namespace

// xdg-open and code are both started from the test's own working folder, not from the vorrel, as
// every expected folder here shows.
TEST_F(RealLaunch, FileManagerVsCodeAndDefaultApplication) {
    install_recorder(bin() / "xdg-open");
    install_recorder(bin() / "code");
    fs::path const vorrel = create_vorrel("Robot Arm");
    fs::path const host_folder = fs::current_path();

    // The spaces around the path are trimmed before the path reaches xdg-open.
    expect_null(call("open_folder", {{"path", " " + vorrel.string() + "  "}}));
    expect_record("xdg-open", bin() / "xdg-open", {vorrel.string()}, host_folder);

    // Removing media first shows that open_subfolder creates a missing subfolder before opening
    // it. The folder "." then resolves to the vorrel root itself.
    fs::remove_all(vorrel / "media");
    expect_null(call("open_subfolder", {{"path", vorrel.string()}, {"folder", "media"}}));
    expect_record("xdg-open", bin() / "xdg-open", {(vorrel / "media").string()}, host_folder);
    expect_null(call("open_subfolder", {{"path", vorrel.string()}, {"folder", "."}}));
    expect_record("xdg-open", bin() / "xdg-open", {vorrel.string()}, host_folder);

    // The created vorrel holds a README.md, which code gets as a third argument. Once the README
    // is removed, only -n and the folder remain.
    expect_null(call("open_vscode", {{"path", vorrel.string()}}));
    expect_record("code", bin() / "code", {"-n", vorrel.string(), (vorrel / "README.md").string()},
                  host_folder);
    fs::remove(vorrel / "README.md");
    expect_null(call("open_vscode", {{"path", vorrel.string()}}));
    expect_record("code", bin() / "code", {"-n", vorrel.string()}, host_folder);

    // A URL with & and %20, and a file name with &, ;, parentheses and $HOME, must each arrive as
    // one unchanged argument, with no shell expanding or splitting them.
    for (std::string const& target : {std::string("https://example.com/search?q=a&b=%20c"),
                                      (vorrel / "R&D notes; (v2) $HOME.pdf").string()}) {
        expect_null(call("open_file", {{"path", target}}));
        expect_record("xdg-open", bin() / "xdg-open", {target}, host_folder);
    }
}

// The desktop's opener is watched a short while: one that ends with a failure (no program for the address)
// is an error, one still running after the watch has handed the address on, and neither is left a zombie.
TEST_F(RealLaunch, TheOpenerFailingIsAnErrorAndOneStillRunningIsSuccess) {
    std::string const address = "https://drive.google.com/drive/my-drive";
    struct Case {
        std::string script;
        std::optional<std::string> error;
    };
    // The four openers exit with status 3, kill themselves with SIGTERM, exit with 0, or save
    // their pid and exec into sleep. Because of the exec, the saved pid is the still-running
    // sleep, which the end of the test kills.
    Case const cases[] = {
        {"echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n",
         "No application opened " + address + ": xdg-open ended with exit status 3."},
        {"kill -TERM $$\n", "No application opened " + address + ": xdg-open was ended by signal 15."},
        {"exit 0\n", std::nullopt},
        {"echo $$ > '" + (home() / "opener.pid").string() + "'\nexec /bin/sleep 20\n", std::nullopt},
    };
    for (auto const& c : cases) {
        testing::write_all(bin() / "xdg-open", "#!/bin/sh\n" + c.script);
        fs::permissions(bin() / "xdg-open", fs::perms::owner_all, fs::perm_options::replace);
        auto const begun = std::chrono::steady_clock::now();
        auto const answer = call("open_file", {{"path", address}});
        auto const took = std::chrono::steady_clock::now() - begun;
        if (c.error)
            EXPECT_EQ(answer["error"], *c.error) << c.script;
        else
            expect_null(answer);
        // The answer never waits much past the watch, whatever the opener does after it.
        EXPECT_LT(took, opener_watch + std::chrono::seconds(2)) << c.script;
        // Every child the starter made was reaped; a program still running belongs to init.
        errno = 0;
        // waitpid(-1, WNOHANG) fails with ECHILD only when this process has no child left at all,
        // whether finished or running.
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << c.script;
        EXPECT_EQ(errno, ECHILD) << c.script;
    }
    // The opener that was still running is ended here, not left for twenty seconds.
    ASSERT_TRUE(fs::exists(home() / "opener.pid"));
    ::kill(std::stoi(testing::read_all(home() / "opener.pid")), SIGTERM);
}

// A notes file is written from the template only when it is missing, and later opens leave the
// user's text alone.
TEST_F(RealLaunch, StartingFilesAreCreatedOnceAndLeftAloneAfter) {
    install_recorder(bin() / "code");
    fs::path const vorrel = create_vorrel("Robot Arm");
    fs::path const notes = vorrel / "cad" / "CAD_NOTES.md";

    expect_null(call("open_vscode_subfolder", {{"path", vorrel.string()}, {"folder", "cad"}}));
    expect_record("code", bin() / "code", {"-n", (vorrel / "cad").string(), notes.string()},
                  fs::current_path());
    std::string const first = testing::read_all(notes);
    EXPECT_TRUE(first.starts_with("# CAD NOTES\n\n")) << first;

    // Overwriting the file proves that the second call neither restores the template nor touches
    // the file.
    testing::write_all(notes, "# Gearbox\n\nMy own notes.\n");
    expect_null(call("open_vscode_subfolder", {{"path", vorrel.string()}, {"folder", "cad"}}));
    expect_record("code", bin() / "code", {"-n", (vorrel / "cad").string(), notes.string()},
                  fs::current_path());
    EXPECT_EQ(testing::read_all(notes), "# Gearbox\n\nMy own notes.\n");

    expect_null(call("open_vscode_subfolder", {{"path", vorrel.string()}, {"folder", "exports"}}));
    expect_record("code", bin() / "code",
                  {"-n", (vorrel / "exports").string(), (vorrel / "exports" / "EXPORT_NOTES.md").string()},
                  fs::current_path());
    EXPECT_TRUE(testing::read_all(vorrel / "exports" / "EXPORT_NOTES.md").starts_with("# EXPORT NOTES\n"));

    // No starting file unless the name matches as sent.
    for (auto const* folder : {"sessions", " code"}) {
        // " code" is sent with its leading space. The folder opened is the trimmed name, but no
        // notes file is made there, because the name as sent does not match the code folder.
        std::string const trimmed = folder[0] == ' ' ? std::string(folder + 1) : std::string(folder);
        expect_null(call("open_vscode_subfolder", {{"path", vorrel.string()}, {"folder", folder}}));
        expect_record("code", bin() / "code", {"-n", (vorrel / trimmed).string()}, fs::current_path());
        // Any entry in the subfolder fails the test; the folder is expected to hold nothing, not
        // even a notes file.
        for (auto const& entry : fs::directory_iterator(vorrel / trimmed))
            ADD_FAILURE() << "unexpected " << entry.path();
    }
}

// With only the test bin on PATH, the search runs through every terminal and reports the last one,
// xterm. Installing xterm then succeeds. Adding x-terminal-emulator shows it is tried before
// xterm. Both start with no arguments in the vorrel folder.
TEST_F(RealLaunch, TerminalOpensInTheVorrelFolder) {
    fs::path const vorrel = create_vorrel("Robot Arm");

    auto const none = call("open_terminal", {{"path", vorrel.string()}});
    EXPECT_EQ(none["error"],
              "Terminal failed to open at vorrel root: xterm is not installed. Install a terminal, "
              "for example: sudo apt install xterm.");

    install_recorder(bin() / "xterm");
    expect_null(call("open_terminal", {{"path", vorrel.string()}}));
    expect_record("xterm", bin() / "xterm", {}, vorrel);

    install_recorder(bin() / "x-terminal-emulator");
    expect_null(call("open_terminal", {{"path", vorrel.string()}}));
    expect_record("x-terminal-emulator", bin() / "x-terminal-emulator", {}, vorrel);
}

// cad is removed first to show it is recreated. Every successful start of the CAD program also
// opens that folder with xdg-open, from the test's working folder.
TEST_F(RealLaunch, FreeCadFoundOnPathOrInASearchRoot) {
    install_recorder(bin() / "xdg-open");
    fs::path const vorrel = create_vorrel("Robot Arm");
    fs::remove_all(vorrel / "cad");
    fs::path const cad = vorrel / "cad";

    // Search roots: a versioned folder, then an AppImage once the folder has gone.
    fs::path const versioned = home() / "Applications" / "FreeCAD 0.19" / "bin" / "freecad";
    // The program lives outside PATH in a versioned folder under the temporary home; its record
    // name tells this copy apart from the AppImage and PATH copies.
    install_recorder(versioned, "freecad-folder");
    expect_null(call("open_freecad", {{"path", vorrel.string()}}));
    expect_record("freecad-folder", versioned, {}, cad);
    expect_record("xdg-open", bin() / "xdg-open", {cad.string()}, fs::current_path());

    fs::remove_all(home() / "Applications");
    fs::path const appimage = home() / ".local" / "bin" / "FreeCAD_1.0.0-Linux-x86_64.AppImage";
    install_recorder(appimage, "freecad-appimage");
    expect_null(call("open_freecad", {{"path", vorrel.string()}}));
    expect_record("freecad-appimage", appimage, {}, cad);
    expect_record("xdg-open", bin() / "xdg-open", {cad.string()}, fs::current_path());

    // PATH comes before everything else.
    install_recorder(bin() / "freecad");
    expect_null(call("open_freecad", {{"path", vorrel.string()}}));
    expect_record("freecad", bin() / "freecad", {}, cad);
    expect_record("xdg-open", bin() / "xdg-open", {cad.string()}, fs::current_path());
}

TEST_F(RealLaunch, FreeCadNotFoundOpensTheCadFolderAndSaysSo) {
    platform::SystemEnvironment environment;
    // The skip check uses the real search places together with a PATH lookup that finds nothing.
    // The test skips only when one of those places already holds the program.
    if (auto found = find_freecad(linux_plans().freecad_places(environment),
                                  [](std::string const&) { return std::optional<fs::path>(); }))
        GTEST_SKIP() << "this machine has FreeCAD at " << *found;
    install_recorder(bin() / "xdg-open");
    fs::path const vorrel = create_vorrel("Robot Arm");

    auto const answer = call("open_freecad", {{"path", vorrel.string()}});
    EXPECT_EQ(answer["error"],
              "FreeCAD was not found. CAD folder opened instead. Add freecad to PATH or install FreeCAD.");
    // The fallback still opens the cad folder, even though the answer is an error.
    expect_record("xdg-open", bin() / "xdg-open", {(vorrel / "cad").string()}, fs::current_path());
}

} // namespace vorrel::tools
