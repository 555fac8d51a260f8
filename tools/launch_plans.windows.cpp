/*
 * Builds the Windows table of launch plans. It fills the same slots as the Linux one, but goes
 * through explorer.exe, cmd and PowerShell, and turns each path into text first. The terminal
 * helper gives Windows Terminal and then PowerShell, each with the folder escaped for that
 * program's own parsing. freecad_places takes its search roots from environment variables.
 * windows_path_lookup builds a cmd "where" command, and first_existing_where_line picks a usable
 * path from that command's output.
 */
#include "tools/launch_plans.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "storage/workspace.hpp"

namespace vorrel::tools {

namespace fs = std::filesystem;

namespace {

// Windows hands programs text; a path that is not valid text is passed with the bad parts replaced.
std::string text_of(fs::path const& path) {
    return storage::path_text(path);
}

// Inside a single-quoted PowerShell string the curly single quotes end the string as well as "'", so all
// of them are doubled; otherwise such a character in a folder name would let the rest run as a command.
std::string powershell_single_quoted(std::string_view text) {
    std::string out;
    // Walks the text by position so that a multi-byte quote is matched whole. Example: a'b becomes
    // 'a''b', and a right curly quote (three bytes in UTF-8) is written twice in a row.
    for (std::size_t at = 0; at < text.size();) {
        std::string_view const rest = text.substr(at);
        // A length of zero means no quote starts here; that byte is copied alone, so bytes of
        // other multi-byte characters pass through one at a time.
        std::size_t length = 0;
        if (rest.front() == '\'')
            length = 1;
        else
            for (std::string_view quote : {"\u2018", "\u2019", "\u201A", "\u201B"})
                if (rest.starts_with(quote))
                    length = quote.size();
        if (length == 0) {
            out += text[at++];
            continue;
        }
        // The quote is appended twice; doubling it turns it into a literal quote inside the
        // string.
        out.append(rest.substr(0, length));
        out.append(rest.substr(0, length));
        at += length;
    }
    // The outer quotes are added only after the whole text is escaped.
    return "'" + out + "'";
}

LaunchSpec file_manager(fs::path const& path) {
    return {.program = "explorer.exe", .arguments = {text_of(path)}, .working_folder = std::nullopt};
}

LaunchSpec vscode(fs::path const& folder, std::optional<fs::path> const& file) {
    LaunchSpec spec{
        .program = "cmd", .arguments = {"/C", "code", "-n", text_of(folder)}, .working_folder = std::nullopt};
    if (file)
        spec.arguments.push_back(text_of(*file));
    return spec;
}

std::vector<LaunchSpec> terminal(fs::path const& folder) {
    // The folder text is converted once and then escaped in a different way for each program. For
    // wt, C:\a;b becomes C:\a\;b. PowerShell gets the folder as a quoted literal under
    // -LiteralPath, so characters such as "[" are not read as wildcards.
    std::string const root = text_of(folder);
    return {
        // Windows Terminal reads ";" as the start of its next command, even inside quotes; "\;" is a
        // plain semicolon to it.
        {.program = "wt",
         .arguments = {"-d", text::replace_all(root, ";", "\\;")},
         .working_folder = std::nullopt},
        {.program = "powershell",
         .arguments = {"-NoExit", "-Command", "Set-Location -LiteralPath " + powershell_single_quoted(root)},
         .working_folder = std::nullopt},
    };
}

LaunchSpec freecad(fs::path const& executable, fs::path const& cad_folder) {
    return {.program = text_of(executable), .arguments = {}, .working_folder = cad_folder};
}

LaunchSpec default_application(std::string const& target) {
    // start reads its first quoted argument as a window title, so the empty string fills that
    // place and the target is not taken for a title.
    return {.program = "cmd", .arguments = {"/C", "start", "", target}, .working_folder = std::nullopt};
}

FreeCadPlaces freecad_places(platform::Environment const& environment) {
    FreeCadPlaces places{
        .path_names = {"FreeCAD.exe", "freecad.exe"},
        .candidates =
            {
                "C:\\Program Files\\FreeCAD 1.1\\bin\\FreeCAD.exe",
                "C:\\Program Files\\FreeCAD 1.0\\bin\\FreeCAD.exe",
                "C:\\Program Files\\FreeCAD 0.22\\bin\\FreeCAD.exe",
                "C:\\Program Files\\FreeCAD 0.21\\bin\\FreeCAD.exe",
                "C:\\Program Files\\FreeCAD 0.20\\bin\\FreeCAD.exe",
                "C:\\Program Files\\FreeCAD\\bin\\FreeCAD.exe",
                "C:\\Program Files (x86)\\FreeCAD\\bin\\FreeCAD.exe",
            },
        // Filled from the environment below.
        .search_roots = {},
        .inside_folder = {"FreeCAD.exe", "freecad.exe", fs::path("bin") / "FreeCAD.exe",
                          fs::path("bin") / "freecad.exe"},
        .entry_may_be_program = false,
        .check = FileCheck::Exists,
    };
    // A variable is used only when it is set and its value is valid UTF-8.
    auto usable = [&](char const* name) -> std::optional<std::string> {
        auto value = environment.get(name);
        if (!value || !text::is_valid_utf8(*value))
            return std::nullopt;
        return value;
    };
    // The search roots go in this order: ProgramFiles, then ProgramFiles(x86), then
    // LOCALAPPDATA\Programs.
    if (auto root = usable("ProgramFiles"))
        places.search_roots.push_back(platform::path_from_utf8(*root));
    if (auto root = usable("ProgramFiles(x86)"))
        places.search_roots.push_back(platform::path_from_utf8(*root));
    if (auto root = usable("LOCALAPPDATA"))
        places.search_roots.push_back(platform::path_from_utf8(*root) / "Programs");
    return places;
}

} // namespace

LaunchPlans const& windows_plans() {
    // Built once, on the first call; every call returns the same static table.
    static LaunchPlans const plans{
        .file_manager = file_manager,
        .vscode = vscode,
        .terminal = terminal,
        .freecad = freecad,
        .default_application = default_application,
        .freecad_places = freecad_places,
        .freecad_not_found =
            "FreeCAD.exe was not found. CAD folder opened instead. Add FreeCAD.exe to PATH or "
            "install FreeCAD in Program Files.",
        // Explorer, cmd and PowerShell come with the system; a missing VS Code shows as cmd's own message.
        .install_hint = [](std::string_view) -> std::optional<std::string_view> { return std::nullopt; },
    };
    return plans;
}

LaunchSpec windows_path_lookup(std::string const& name) {
    // The name is one argument to "where", which cmd runs and then exits.
    return {.program = "cmd", .arguments = {"/C", "where", name}, .working_folder = std::nullopt};
}

// The output is made valid UTF-8 first, so bad bytes are replaced before the lines are turned into
// paths. Lines are split on "\n", have a trailing "\r" removed and are trimmed. Example:
// "\r\nC:\x.exe\r\n" gives an empty line, which is skipped, and then C:\x.exe.
std::optional<fs::path> first_existing_where_line(std::string_view output) {
    std::string const text = text::to_valid_utf8(output);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line = std::string_view(text).substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        std::string const candidate{text::trim(line)};
        std::error_code error;
        fs::path const path = platform::path_from_utf8(candidate);
        // A line is returned only when it is not empty, fs::status reports a type other than none
        // and no error was set; otherwise the next line is tried.
        if (!candidate.empty() && fs::status(path, error).type() != fs::file_type::none && !error)
            return path;
        // When the last line has no "\n", end equals the size, so this step moves past the end and
        // the loop stops.
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace vorrel::tools
