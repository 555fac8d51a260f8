/*
 * Checks what the Linux and Windows launch plans ask to start, without starting anything. It uses
 * either the sandbox's recording starter or PickyStarter, which fails on the program names it is
 * given. Each LaunchSpec is compared as one line of text built by describe. For Windows it also
 * checks windows_command_line: read_like_cmd models how cmd reads the line after /C, and
 * split_like_a_program models how the started program splits what is left. Together they show that
 * paths with operators, percent signs or quotes arrive as one literal argument. Every launcher
 * here has a PATH lookup that finds nothing.
 */
#include "tests/support/fakes.hpp"
#include "tools/launch.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <utility>

namespace vorrel::tools {

namespace fs = std::filesystem;
using testing::Sandbox;

namespace {

std::string describe(LaunchSpec const& spec) {
    std::string out = spec.program;
    for (auto const& argument : spec.arguments)
        out += " [" + argument + "]";
    if (spec.working_folder)
        out += " @" + testing::text_of(*spec.working_folder);
    return out;
}

std::vector<std::string> describe(std::vector<LaunchSpec> const& specs) {
    std::vector<std::string> out;
    for (auto const& spec : specs)
        out.push_back(describe(spec));
    return out;
}

struct Platform {
    std::string name;
    LaunchPlans const& plans;
};

// Both platforms' plans are tested on whatever system runs the tests; only the plan objects
// differ.
std::vector<Platform> const platforms = {{"linux", linux_plans()}, {"windows", windows_plans()}};

// The PATH lookup always misses, so any program a plan finds has to come from the plan itself.
Launcher launcher_for(Sandbox& box, LaunchPlans const& plans) {
    return Launcher{.processes = box.processes,
                    .environment = box.environment,
                    .plans = plans,
                    .find_on_path = [](std::string const&) { return std::optional<fs::path>(); }};
}

// A vorrel folder made by hand, so each case decides what it holds.
fs::path make_vorrel(Sandbox& box, std::string const& name = "arm") {
    // fs::canonical needs the folder to exist, which is why it is created first; the result has
    // links resolved.
    fs::path const folder = box.root() / testing::path_of(name);
    fs::create_directories(folder);
    return fs::canonical(folder);
}

// Fails to start the programs it is told to, as a machine without them would, and notes every attempt.
class PickyStarter final : public platform::ProcessStarter {
  public:
    std::set<std::string> missing;
    std::vector<LaunchSpec> attempts;
    // Every attempt is recorded before the decision, so failed starts show up in attempts too. A
    // missing program fails with the text the Windows "neither" case expects as its last error.
    Result<void> start(LaunchSpec const& spec) override {
        attempts.push_back(spec);
        if (missing.count(spec.program))
            return Error{"No such file or directory"};
        return {};
    }
};

} // namespace

TEST(LaunchPlans, VsCodeOpensFolderWithReadmeOrStartingFileOnBothPlatforms) {
    struct Case {
        std::string label;
        bool with_readme;
        std::function<Result<void>(Launcher const&, std::string const&)> call;
        std::string folder; // relative to the vorrel
        std::string file;   // relative to the vorrel; empty when none is passed
    };
    std::vector<Case> const cases = {
        {"root without README", false, [](auto& l, auto& p) { return open_vscode(l, p); }, "", ""},
        {"root with README", true, [](auto& l, auto& p) { return open_vscode(l, p); }, "", "README.md"},
        {"cad", false, [](auto& l, auto& p) { return open_vscode_subfolder(l, p, "cad"); }, "cad",
         "cad/CAD_NOTES.md"},
        {"exports", false, [](auto& l, auto& p) { return open_vscode_subfolder(l, p, "exports"); }, "exports",
         "exports/EXPORT_NOTES.md"},
        {"Cad", false, [](auto& l, auto& p) { return open_vscode_subfolder(l, p, "Cad"); }, "Cad", ""},
        {"sessions", false, [](auto& l, auto& p) { return open_vscode_subfolder(l, p, "sessions"); },
         "sessions", ""},
        // The path rule trims the name, but the starting file is matched on the name as sent.
        {"' cad'", false, [](auto& l, auto& p) { return open_vscode_subfolder(l, p, " cad"); }, "cad", ""},
    };
    // Each case gets a fresh sandbox, so a notes file written by one case cannot count for a later
    // one.
    for (auto const& platform : platforms) {
        for (auto const& c : cases) {
            SCOPED_TRACE(platform.name + ": " + c.label);
            Sandbox box;
            fs::path const vorrel = make_vorrel(box);
            if (c.with_readme)
                testing::write_all(vorrel / "README.md", "# Arm\n");
            ASSERT_TRUE(c.call(launcher_for(box, platform.plans), vorrel.string()));

            fs::path const folder = c.folder.empty() ? vorrel : vorrel / c.folder;
            std::vector<std::string> arguments = {"-n", folder.string()};
            if (!c.file.empty())
                arguments.push_back((vorrel / fs::path(c.file).make_preferred()).string());
            LaunchSpec expected{.program = "code", .arguments = arguments, .working_folder = std::nullopt};
            // On Windows code is run through cmd, so the same arguments come after /C code.
            if (platform.name == "windows") {
                expected.program = "cmd";
                expected.arguments.insert(expected.arguments.begin(), {"/C", "code"});
            }
            ASSERT_EQ(box.processes.started.size(), 1u);
            EXPECT_EQ(describe(box.processes.started[0]), describe(expected));
            // When no starting file is expected, none of the known notes files may have been
            // created in the opened folder either.
            if (c.file.empty()) {
                for (auto const* name : {"CAD_NOTES.md", "EXPORT_NOTES.md"})
                    EXPECT_FALSE(fs::exists(folder / name)) << name;
            }
        }
    }
}

TEST(LaunchPlans, FileManagerAndDefaultApplication) {
    Sandbox box;
    fs::path const vorrel = make_vorrel(box);
    // Both targets contain &, which must reach the opener unchanged. On Windows they go through
    // cmd start with an empty title argument first.
    std::string const web = "https://example.com/search?q=R&D&lang=en";
    std::string const ampersand = "/home/u/Projects/R&D notes (v2).pdf";

    std::map<std::string, std::vector<std::string>> const expected = {
        {"linux",
         {"xdg-open [" + vorrel.string() + "]", "xdg-open [" + (vorrel / "media").string() + "]",
          "xdg-open [" + web + "]", "xdg-open [" + ampersand + "]"}},
        {"windows",
         {"explorer.exe [" + vorrel.string() + "]", "explorer.exe [" + (vorrel / "media").string() + "]",
          "cmd [/C] [start] [] [" + web + "]", "cmd [/C] [start] [] [" + ampersand + "]"}},
    };
    for (auto const& platform : platforms) {
        SCOPED_TRACE(platform.name);
        // One box serves both platforms, so its recorded starts and the media folder are reset on
        // each round.
        box.processes.started.clear();
        fs::remove_all(vorrel / "media");
        auto const launcher = launcher_for(box, platform.plans);
        // The path rule trims the vorrel path; a missing subfolder is created before it opens.
        ASSERT_TRUE(open_folder(launcher, "  " + vorrel.string() + " "));
        ASSERT_TRUE(open_subfolder(launcher, vorrel.string(), "media"));
        EXPECT_TRUE(fs::is_directory(vorrel / "media"));
        ASSERT_TRUE(open_file(launcher, web));
        ASSERT_TRUE(open_file(launcher, ampersand));
        EXPECT_EQ(describe(box.processes.started), expected.at(platform.name));
    }
}

TEST(LaunchPlans, TerminalFallsBackInOrderAndReportsTheLastFailure) {
    struct Case {
        std::string label;
        LaunchPlans const& plans;
        std::set<std::string> missing;
        std::vector<std::string> attempts;
        std::string error; // empty on success
    };
    Sandbox box;
    // An apostrophe, a curly one and a semicolon: each ends or splits a command somewhere on the way.
    fs::path const vorrel = make_vorrel(box, "bob's; arm\u2019s");
    std::string const root = testing::text_of(vorrel);
    // canonical_root is the prefix of the vorrel path. wt gets the ; escaped with a backslash,
    // while PowerShell gets every apostrophe doubled inside single quotes, both the straight one
    // and the curly one.
    std::string const canonical_root = testing::text_of(fs::canonical(box.root())) + testing::separator;
    std::string const wt = "wt [-d] [" + canonical_root + "bob's\\; arm\u2019s]";
    std::string const powershell = "powershell [-NoExit] [-Command] [Set-Location -LiteralPath '" +
                                   canonical_root + "bob''s; arm\u2019\u2019s']";
    // Linux terminals are started with no arguments, in the vorrel folder, so each one is
    // described as program @root.
    auto at = [&](std::string program) { return program + " @" + root; };
    std::vector<Case> const cases = {
        {"linux: the usual alternative", linux_plans(), {}, {at("x-terminal-emulator")}, ""},
        {"linux: the first one installed",
         linux_plans(),
         {"x-terminal-emulator", "gnome-terminal"},
         {at("x-terminal-emulator"), at("gnome-terminal"), at("konsole")},
         ""},
        {"linux: none",
         linux_plans(),
         {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"},
         {at("x-terminal-emulator"), at("gnome-terminal"), at("konsole"), at("xfce4-terminal"), at("xterm")},
         // None is installed: the last one tried is named, with how to install it.
         "Terminal failed to open at vorrel root: xterm is not installed. Install a terminal, for example: "
         "sudo "
         "apt install xterm."},
        {"windows: Windows Terminal", windows_plans(), {}, {wt}, ""},
        {"windows: PowerShell", windows_plans(), {"wt"}, {wt, powershell}, ""},
        {"windows: neither",
         windows_plans(),
         {"wt", "powershell"},
         {wt, powershell},
         "Terminal failed to open at vorrel root: No such file or directory"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        PickyStarter starter;
        starter.missing = c.missing;
        Launcher const launcher{.processes = starter,
                                .environment = box.environment,
                                .plans = c.plans,
                                .find_on_path = [](std::string const&) { return std::optional<fs::path>(); }};
        auto const answer = open_terminal(launcher, root);
        // Success compares as an empty string, which is why the cases that find a terminal expect
        // an empty error.
        EXPECT_EQ(answer ? std::string() : answer.error(), c.error);
        EXPECT_EQ(describe(starter.attempts), c.attempts);
    }
}

namespace {

// How cmd reads the rest of its command line after "/C", taken at its worst: first every %NAME% is
// replaced when NAME could be a variable (any name without a caret is assumed set), then outside double
// quotes a caret takes the next character as it is and &, |, <, >, ( and ) act as operators.
struct CmdReading {
    std::string text;
    // Set when a %NAME% span with no caret could be replaced; the text itself is left as it was.
    bool expanded_variable = false;
    // Set when &, |, <, >, ( or ) appears outside quotes without a caret; that character is then
    // left out of text.
    bool operator_acted = false;
};

// Two passes. The first only flags possible variables and copies line unchanged. The second walks
// that copy using the quote and caret rules.
CmdReading read_like_cmd(std::string_view line) {
    CmdReading reading;
    std::string after_percent;
    for (std::size_t at = 0; at < line.size(); ++at) {
        // For example, in a%b%c the span "b" has no caret, so it counts as expanded; in a%^b% it
        // does not. %% with nothing between is skipped, because close must be past at + 1.
        std::size_t const close = line[at] == '%' ? line.find('%', at + 1) : std::string_view::npos;
        if (close != std::string_view::npos && close > at + 1 &&
            line.substr(at + 1, close - at - 1).find('^') == std::string_view::npos)
            reading.expanded_variable = true;
        after_percent += line[at];
    }
    bool quoted = false;
    for (std::size_t at = 0; at < after_percent.size(); ++at) {
        char const c = after_percent[at];
        if (c == '"') {
            quoted = !quoted;
            reading.text += c;
        } else if (quoted) {
            reading.text += c;
        } else if (c == '^' && at + 1 < after_percent.size()) {
            reading.text += after_percent[++at];
        } else if (std::string_view("&|<>()").find(c) != std::string_view::npos) {
            reading.operator_acted = true;
        } else {
            reading.text += c;
        }
    }
    return reading;
}

// How the started program splits its command line (the usual rules of Windows programs).
std::vector<std::string> split_like_a_program(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (std::size_t at = 0; at < line.size();) {
        char const c = line[at];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (in_word)
                words.push_back(std::exchange(word, {}));
            in_word = false;
            ++at;
            continue;
        }
        // in_word is set before a quote is handled, so "" on its own still produces an empty word.
        // This is how start's empty title argument survives the split.
        in_word = true;
        if (c == '\\') {
            std::size_t backslashes = 0;
            while (at < line.size() && line[at] == '\\')
                ++backslashes, ++at;
            // An even run of backslashes before a quote leaves the quote unconsumed, so the next
            // pass of the loop toggles quoting.
            if (at < line.size() && line[at] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1)
                    word += '"', ++at;
            } else {
                word.append(backslashes, '\\');
            }
        } else if (c == '"') {
            quoted = !quoted;
            ++at;
        } else {
            word += c;
            ++at;
        }
    }
    if (in_word)
        words.push_back(word);
    return words;
}

} // namespace

// Each target goes through default_application and windows_command_line. Then cmd's reading and
// the program's split must give exactly start, an empty title and the target.
TEST(LaunchPlans, PathsReachTheProgramThatCmdStartsLiterally) {
    struct Case {
        std::string target;
        std::string arrives; // what the started program receives
    };
    std::vector<Case> const cases = {
        {"C:\\Users\\u\\R&D\\notes.txt", "C:\\Users\\u\\R&D\\notes.txt"},
        {"C:\\a|b<c>d^e\\f (g).txt", "C:\\a|b<c>d^e\\f (g).txt"},
        {"C:\\100%\\%PATH%\\%%x%%.txt", "C:\\100%\\%PATH%\\%%x%%.txt"},
        {"C:\\Program Files\\wow!\\", "C:\\Program Files\\wow!\\"},
        {"https://example.com/?a=1&b=%41", "https://example.com/?a=1&b=%41"},
        // A double quote would close the argument and let the rest reach the program as more arguments.
        {"https://x.test/\" & calc & \"", "https://x.test/%22 & calc & %22"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.target);
        // The line must begin with "cmd /C ", and substr(7) removes exactly that prefix before
        // cmd's own reading is modelled.
        std::string const line = windows_command_line(windows_plans().default_application(c.target));
        ASSERT_TRUE(line.starts_with("cmd /C ")) << line;
        CmdReading const reading = read_like_cmd(line.substr(7));
        EXPECT_FALSE(reading.operator_acted) << line;
        EXPECT_FALSE(reading.expanded_variable) << line;
        EXPECT_EQ(split_like_a_program(reading.text), (std::vector<std::string>{"start", "", c.arrives}))
            << line;
    }

    // VS Code's folder and file go through cmd the same way.
    LaunchSpec const vscode = windows_plans().vscode("C:\\R&D (old)", fs::path("C:\\R&D (old)\\README.md"));
    std::string const line = windows_command_line(vscode);
    CmdReading const reading = read_like_cmd(line.substr(7));
    EXPECT_FALSE(reading.operator_acted || reading.expanded_variable) << line;
    EXPECT_EQ(split_like_a_program(reading.text),
              (std::vector<std::string>{"code", "-n", "C:\\R&D (old)", "C:\\R&D (old)\\README.md"}));
}

TEST(LaunchPlans, ProgramsOutsideCmdGetTheUsualQuoting) {
    struct Case {
        LaunchSpec spec;
        std::string line;
    };
    std::vector<Case> const cases = {
        {windows_plans().file_manager("C:\\Users\\u\\a,b"), R"(explorer.exe "C:\Users\u\a,b")"},
        {windows_plans().terminal("C:\\Users\\u\\it's")[1],
         R"(powershell -NoExit -Command "Set-Location -LiteralPath 'C:\Users\u\it''s'")"},
        {windows_plans().freecad("C:\\Program Files\\FreeCAD 1.0\\bin\\FreeCAD.exe", "C:\\v\\cad"),
         R"("C:\Program Files\FreeCAD 1.0\bin\FreeCAD.exe")"},
        {LaunchSpec{.program = "x", .arguments = {"a\\\"b", "c d\\", ""}, .working_folder = std::nullopt},
         R"(x "a\\\"b" "c d\\" "")"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(windows_command_line(c.spec), c.line);
    // Splitting the rendered line gives back the original arguments, a round trip the quoting has
    // to keep.
    EXPECT_EQ(split_like_a_program(windows_command_line(cases[3].spec)),
              (std::vector<std::string>{"x", "a\\\"b", "c d\\", ""}));
}

TEST(LaunchPlans, WindowsPathLookupTakesTheFirstLineNamingAnExistingPath) {
    testing::TempFolder folder;
    testing::write_all(folder.path() / "FreeCAD.exe", "");
    EXPECT_EQ(describe(windows_path_lookup("FreeCAD.exe")), "cmd [/C] [where] [FreeCAD.exe]");
    // The where output has a path that no longer exists, a blank line, the file with spaces around
    // it, and then an existing folder. The spaced line wins, so lines are trimmed before the check
    // and the first existing path is taken.
    std::string const output = "C:\\gone\\FreeCAD.exe\r\n\r\n  " + (folder.path() / "FreeCAD.exe").string() +
                               " \r\n" + folder.path().string() + "\r\n";
    EXPECT_EQ(first_existing_where_line(output), folder.path() / "FreeCAD.exe");
    // The not-found message and empty output both give nullopt.
    EXPECT_EQ(first_existing_where_line("INFO: Could not find files for the given pattern(s).\r\n"),
              std::nullopt);
    EXPECT_EQ(first_existing_where_line(""), std::nullopt);
}

} // namespace vorrel::tools
