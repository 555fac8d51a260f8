#include "tools/launch_plans.hpp"

#include "platform/text.hpp"
#include "storage/workspace.hpp"


namespace vorrel::tools {

namespace fs = std::filesystem;

namespace {

// Windows hands programs text; a path that is not valid text is passed with the bad parts replaced.
std::string text_of(fs::path const& path) {
    return storage::path_text(path);
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at, from.size()) == from) {
            out += to;
            at += from.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

// Inside a single-quoted PowerShell string the curly single quotes end the string as well as "'", so all
// of them are doubled; otherwise such a character in a folder name would let the rest run as a command.
std::string powershell_single_quoted(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::string_view const rest = text.substr(at);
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
        out.append(rest.substr(0, length));
        out.append(rest.substr(0, length));
        at += length;
    }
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
    std::string const root = text_of(folder);
    return {
        // Windows Terminal reads ";" as the start of its next command, even inside quotes; "\;" is a
        // plain semicolon to it.
        {.program = "wt", .arguments = {"-d", replace_all(root, ";", "\\;")}, .working_folder = std::nullopt},
        {.program = "powershell",
         .arguments = {"-NoExit", "-Command", "Set-Location -LiteralPath " + powershell_single_quoted(root)},
         .working_folder = std::nullopt},
    };
}

LaunchSpec freecad(fs::path const& executable, fs::path const& cad_folder) {
    return {.program = text_of(executable), .arguments = {}, .working_folder = cad_folder};
}

LaunchSpec default_application(std::string const& target) {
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
    auto usable = [&](char const* name) -> std::optional<std::string> {
        auto value = environment.get(name);
        if (!value || !text::is_valid_utf8(*value))
            return std::nullopt;
        return value;
    };
    if (auto root = usable("ProgramFiles"))
        places.search_roots.push_back(*root);
    if (auto root = usable("ProgramFiles(x86)"))
        places.search_roots.push_back(*root);
    if (auto root = usable("LOCALAPPDATA"))
        places.search_roots.push_back(fs::path(*root) / "Programs");
    return places;
}

bool is_plain(std::string_view argument) {
    if (argument.empty())
        return false;
    for (char const c : argument)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
              c == '-' || c == '.' || c == '_'))
            return false;
    return true;
}

// The quoting that programs reading their command line the usual way (CommandLineToArgvW) undo exactly:
// backslashes are literal except before a quote, where they and the quote are escaped.
std::string argv_quoted(std::string_view argument) {
    if (is_plain(argument))
        return std::string(argument);
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char const c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            out.append(2 * backslashes + 1, '\\');
        else
            out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, '\\');
    return out + "\"";
}

// An argument for a command that cmd runs. Every character cmd treats specially, the quotes around the
// argument included, gets a caret: cmd then sees no quoted stretch, removes each caret and takes the next
// character as it is, so no operator acts. A percent sign cannot be escaped that way on a command line,
// but with a caret after it the variable name cmd would look up ends in "^", which names no variable, and
// the caret is removed afterwards. The program cmd starts receives the argument in plain double quotes.
std::string cmd_literal(std::string_view argument) {
    // A double quote would end the argument for that program. No Windows path holds one, and in a web
    // address %22 is the same character.
    std::string value = replace_all(argument, "\"", "%22");
    // A closing quote after backslashes would be read as an escaped quote by the program cmd starts.
    std::size_t trailing = 0;
    while (trailing < value.size() && value[value.size() - 1 - trailing] == '\\')
        ++trailing;
    value.append(trailing, '\\');
    std::string out = "^\"";
    for (char const c : value) {
        if (std::string_view("()%!^<>&|").find(c) != std::string_view::npos)
            out += '^';
        out += c;
    }
    return out + "^\"";
}

} // namespace

LaunchPlans const& windows_plans() {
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
    };
    return plans;
}

LaunchSpec windows_path_lookup(std::string const& name) {
    return {.program = "cmd", .arguments = {"/C", "where", name}, .working_folder = std::nullopt};
}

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
        if (!candidate.empty() && fs::status(candidate, error).type() != fs::file_type::none && !error)
            return fs::path(candidate);
        start = end + 1;
    }
    return std::nullopt;
}

std::string windows_command_line(LaunchSpec const& spec) {
    std::string line = argv_quoted(spec.program);
    // For cmd, "/C" and the command's name stay bare so cmd recognises them; everything after them is
    // written literally, whatever it holds.
    bool const through_cmd = spec.program == "cmd";
    for (std::size_t index = 0; index < spec.arguments.size(); ++index) {
        auto const& argument = spec.arguments[index];
        line += ' ';
        line += through_cmd && index >= 2 ? cmd_literal(argument) : argv_quoted(argument);
    }
    return line;
}

} // namespace vorrel::tools
