#include "platform/command_line.hpp"
#include "platform/text.hpp"

namespace vorrel::platform {

namespace {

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
    std::string value = text::replace_all(argument, "\"", "%22");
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

} // namespace vorrel::platform
