#include "cli/cli.hpp"

#include "commands/command_table.hpp"
#include "commands/json_text.hpp"
#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "storage/json_read.hpp"

#include <array>
#include <charconv>
#include <istream>
#include <iterator>
#include <ostream>
#include <span>
#include <string_view>

namespace vorrel::cli {

using commands::Json;

namespace {

constexpr std::string_view overall_help = R"(usage: vorrel [--json] SUBCOMMAND [ARGUMENTS]

Works on the vorrels under ~/Projects/Vorrels, through the same commands as the desktop program.

subcommands:
  list                      the vorrels: name, type and path, one per line
  create NAME [TYPE]        creates a vorrel (or completes an existing folder) and prints its path
  sessions PATH             the session documents of the vorrel at PATH, newest first
  media PATH                the media files of the vorrel at PATH, newest first
  direction PATH            the project direction of the vorrel at PATH
  pack PATH [--stdout]      generates the context pack and prints its path (or, with --stdout, the pack)
  call COMMAND [JSON|-|@FILE]
                            runs any command with its arguments as one JSON object, given as a word, on
                            standard input (-) or in a file (@FILE); prints the answer as JSON
  commands                  every command with its argument keys and their types

options:
  --json                    print the command's answer as JSON instead of text
  --help                    this text; "vorrel SUBCOMMAND --help" for one subcommand

exit status: 0 success, 1 the command failed (its error text on standard error), 2 usage error,
3 the command needs the desktop program (the file dialog, window operations).
)";

using Words = std::span<std::string const>;

// The JSON arguments of a command from the words after the subcommand's name; an error is a usage error.
using ArgumentBuilder = Result<Json> (*)(Words words, std::istream& in);
using Printer = void (*)(Json const& value, bool to_stdout, std::ostream& out);

struct Subcommand {
    std::string_view name;
    std::string_view usage;
    std::size_t min_words;
    std::size_t max_words;
    std::string_view command; // empty: the first word names the command
    ArgumentBuilder arguments;
    // Run after the command, with the same arguments, when --stdout is given; --stdout is refused without it.
    std::string_view stdout_command;
    Printer print;
    // A subcommand answered from the program's own tables instead of by a command.
    Json (*local)() = nullptr;
    // For a listing printed as rows: the members of each record, in column order. The rows are then printed
    // from the answer's text as it is read, with no tree of values built for thousands of records.
    std::array<char const*, 4> row_keys = {};
};

std::string text_of(Json const& value, char const* key) {
    auto const found = value.find(key);
    if (found == value.end())
        return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

void print_rows(Json const& rows, std::initializer_list<char const*> keys, std::ostream& out) {
    for (auto const& row : rows) {
        bool first = true;
        for (char const* key : keys) {
            out << (first ? "" : "\t") << text_of(row, key);
            first = false;
        }
        out << "\n";
    }
}

// Rows of a listing read straight from its answer's text: an array of flat records in the table's compact
// encoding, whose members are texts or whole numbers, printed as `print_rows` prints them from a value
// tree. Anything else stops it (false), and the caller takes the value tree's way.
class RowReader {
  public:
    RowReader(std::string_view text, std::array<char const*, 4> const& keys) : m_text(text), m_keys(keys) {
        for (std::size_t i = 0; i < keys.size(); ++i)
            m_key_names[i] = keys[i] ? std::string_view(keys[i]) : std::string_view();
    }

    bool read(std::string& out) {
        if (!take('['))
            return false;
        if (take(']'))
            return m_at == m_text.size();
        do {
            if (!record(out))
                return false;
        } while (take(','));
        return take(']') && m_at == m_text.size();
    }

  private:
    bool take(char c) {
        if (m_at >= m_text.size() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }

    bool record(std::string& out) {
        if (!take('{'))
            return false;
        for (auto& cell : m_cells)
            cell = {};
        do {
            std::string_view name;
            if (!string(name, m_name) || !take(':'))
                return false;
            int column = -1;
            for (std::size_t i = 0; i < m_keys.size(); ++i)
                if (m_keys[i] && name == m_key_names[i])
                    column = static_cast<int>(i);
            auto const at = static_cast<std::size_t>(column);
            std::string_view& cell = column >= 0 ? m_cells[at] : m_unused;
            std::string& decoded = column >= 0 ? m_decoded[at] : m_unused_decoded;
            if (!(m_at < m_text.size() && m_text[m_at] == '"' ? string(cell, decoded) : number(cell)))
                return false;
        } while (take(','));
        if (!take('}'))
            return false;
        for (std::size_t i = 0; i < m_keys.size() && m_keys[i]; ++i) {
            if (i)
                out.push_back('\t');
            out.append(m_cells[i]);
        }
        out.push_back('\n');
        return true;
    }

    bool number(std::string_view& cell) {
        std::size_t const start = m_at;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
            ++m_at;
        cell = m_text.substr(start, m_at - start);
        return m_at > start;
    }

    // A text without escapes is viewed where it stands in the answer; one with escapes is decoded into
    // `decoded`, kept between records.
    bool string(std::string_view& cell, std::string& decoded) {
        if (!take('"'))
            return false;
        std::size_t run = m_at + text::json_plain_run(m_text, m_at);
        while (run < m_text.size() && m_text[run] != '"' && m_text[run] != '\\')
            run += 1 + text::json_plain_run(m_text, run + 1);
        if (run < m_text.size() && m_text[run] == '"') {
            cell = m_text.substr(m_at, run - m_at);
            m_at = run + 1;
            return true;
        }
        decoded.clear();
        if (!escaped_rest(decoded))
            return false;
        cell = decoded;
        return true;
    }

    // The rest of a text after its opening quote, decoded. The escapes the encoder writes: the
    // two-character ones and \u00XX for other control characters.
    bool escaped_rest(std::string& cell) {
        while (m_at < m_text.size()) {
            std::size_t run = m_at + text::json_plain_run(m_text, m_at);
            while (run < m_text.size() && m_text[run] != '"' && m_text[run] != '\\')
                run += 1 + text::json_plain_run(m_text, run + 1);
            if (run == m_text.size())
                return false;
            cell.append(m_text.substr(m_at, run - m_at));
            m_at = run + 1;
            if (m_text[run] == '"')
                return true;
            if (m_at >= m_text.size())
                return false;
            char const escaped = m_text[m_at++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                cell.push_back(escaped);
                break;
            case 'b':
                cell.push_back('\b');
                break;
            case 'f':
                cell.push_back('\f');
                break;
            case 'n':
                cell.push_back('\n');
                break;
            case 'r':
                cell.push_back('\r');
                break;
            case 't':
                cell.push_back('\t');
                break;
            case 'u': {
                if (m_text.substr(m_at, 2) != "00" || m_at + 4 > m_text.size())
                    return false;
                unsigned value = 0;
                auto const digits = m_text.substr(m_at + 2, 2);
                auto const [end, error] = std::from_chars(digits.data(), digits.data() + 2, value, 16);
                if (error != std::errc{} || end != digits.data() + 2)
                    return false;
                cell.push_back(static_cast<char>(value));
                m_at += 4;
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    std::string_view m_text;
    std::array<char const*, 4> const& m_keys;
    std::array<std::string_view, 4> m_key_names;
    std::array<std::string_view, 4> m_cells;
    std::string_view m_unused;
    // Kept between records, so reading ten thousand of them allocates nothing after the first.
    std::array<std::string, 4> m_decoded;
    std::string m_name;
    std::string m_unused_decoded;
    std::size_t m_at = 0;
};

// Compact JSON text laid out as `print_json` lays out the value it encodes: two spaces a level, ": " after
// each key, empty arrays and objects kept on one line. Texts are copied as they are, escapes included.
std::string indented_json(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::size_t depth = 0;
    auto new_line = [&] {
        out.push_back('\n');
        out.append(2 * depth, ' ');
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        switch (c) {
        case '"': {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            out.append(text.substr(i, end + 1 - i));
            i = end;
            break;
        }
        case '[':
        case '{':
            out.push_back(c);
            if (i + 1 < text.size() && (text[i + 1] == ']' || text[i + 1] == '}')) {
                out.push_back(text[++i]);
                break;
            }
            ++depth;
            new_line();
            break;
        case ']':
        case '}':
            --depth;
            new_line();
            out.push_back(c);
            break;
        case ',':
            out.push_back(c);
            new_line();
            break;
        case ':':
            out.append(": ");
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

void print_json(Json const& value, bool, std::ostream& out) {
    out << value.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

Result<Json> no_arguments(Words, std::istream&) {
    return Json::object();
}

Result<Json> path_arguments(Words words, std::istream&) {
    return Json{{"path", words[0]}};
}

Result<Json> create_arguments(Words words, std::istream&) {
    return Json{{"name", words[0]}, {"kind", words.size() == 2 ? words[1] : ""}};
}

// The JSON object as a word, "-" for standard input or "@FILE" for a file: one argument of the command
// line is limited by the system (128 KiB on Linux), a session or a direction is not.
Result<Json> call_arguments(Words words, std::istream& in) {
    std::string text = "{}";
    if (words.size() == 2 && words[1] == "-") {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (words.size() == 2 && words[1].starts_with('@')) {
        auto const file = words[1].substr(1);
        auto read = platform::read_file(platform::path_from_utf8(file));
        if (!read)
            return Error{"vorrel: cannot read the arguments from " + file + ": " + read.error()};
        text = std::move(*read);
    } else if (words.size() == 2) {
        text = words[1];
    }
    Json parsed = storage::parse_outside_json<Json>(text);
    if (parsed.is_discarded() || !parsed.is_object())
        return Error{"vorrel: the arguments must be one JSON object, for example '{\"path\":\"...\"}'"};
    return parsed;
}

void print_vorrels(Json const& value, bool, std::ostream& out) {
    print_rows(value, {"name", "kind", "path"}, out);
}

void print_created(Json const& value, bool, std::ostream& out) {
    out << text_of(value, "path") << "\n";
}

void print_sessions(Json const& value, bool, std::ostream& out) {
    print_rows(value, {"timestamp", "session_type", "title", "path"}, out);
}

void print_media(Json const& value, bool, std::ostream& out) {
    print_rows(value, {"timestamp", "category", "media_type", "path"}, out);
}

void print_direction(Json const& value, bool, std::ostream& out) {
    static constexpr std::pair<char const*, char const*> sections[] = {
        {"goal", "Project Goal"},
        {"stage", "Current Stage"},
        {"problem", "Problem Being Solved"},
        {"constraints", "Key Constraints"},
        {"next_action", "Next Action"},
    };
    bool first = true;
    for (auto const& [key, heading] : sections) {
        out << (first ? "" : "\n") << "## " << heading << "\n" << text_of(value, key) << "\n";
        first = false;
    }
}

// The pack's path, or with --stdout the pack itself, exactly as stored.
void print_pack(Json const& value, bool to_stdout, std::ostream& out) {
    out << (value.is_string() ? value.get<std::string>() : value.dump()) << (to_stdout ? "" : "\n");
}

// Every command of the table with its argument keys and their types, in the order the command reads them.
Json command_list() {
    Json out = Json::array();
    for (auto const& signature : commands::command_signatures()) {
        Json arguments = Json::array();
        for (auto const& argument : signature.arguments)
            arguments.push_back({{"key", argument.key}, {"type", commands::type_name(argument.type)}});
        out.push_back({{"name", signature.name}, {"arguments", std::move(arguments)}});
    }
    return out;
}

void print_commands(Json const& value, bool, std::ostream& out) {
    for (auto const& command : value) {
        out << command["name"].get<std::string>();
        for (auto const& argument : command["arguments"])
            out << "\t" << argument["key"].get<std::string>() << ":" << argument["type"].get<std::string>();
        out << "\n";
    }
}

constexpr Subcommand subcommands[] = {
    {"list",
     "usage: vorrel list\n  Lists the vorrels of the workspace root: name, type and path, tab-separated.\n",
     0,
     0,
     "list_vorrels",
     no_arguments,
     {},
     print_vorrels},
    {"create",
     "usage: vorrel create NAME [TYPE]\n  Creates the vorrel NAME (type TYPE, empty when left out) and "
     "prints its "
     "path.\n",
     1,
     2,
     "create_vorrel",
     create_arguments,
     {},
     print_created},
    {"sessions",
     "usage: vorrel sessions PATH\n  Lists the session documents: time, type, title and path, tab-separated, "
     "newest "
     "first.\n",
     1,
     1,
     "list_sessions",
     path_arguments,
     {},
     print_sessions,
     nullptr,
     {"timestamp", "session_type", "title", "path"}},
    {"media",
     "usage: vorrel media PATH\n  Lists the media files: time, category, media type and path, tab-separated, "
     "newest "
     "first.\n",
     1,
     1,
     "list_media",
     path_arguments,
     {},
     print_media,
     nullptr,
     {"timestamp", "category", "media_type", "path"}},
    {"direction",
     "usage: vorrel direction PATH\n  Prints the project direction: goal, stage, problem, constraints and "
     "the action "
     "list.\n",
     1,
     1,
     "read_project_direction",
     path_arguments,
     {},
     print_direction},
    {"pack",
     "usage: vorrel pack PATH [--stdout]\n  Generates context/context-pack.md and prints its path; with "
     "--stdout, "
     "prints the pack itself.\n",
     1, 1, "generate_context_pack", path_arguments, "read_context_pack", print_pack},
    {"call",
     "usage: vorrel call COMMAND [JSON|-|@FILE]\n  Runs COMMAND with the JSON object of arguments (default "
     "{}) and "
     "prints the answer as JSON.\n  The object is the word JSON, standard input with -, or the content of "
     "FILE with "
     "@FILE.\n",
     1,
     2,
     {},
     call_arguments,
     {},
     print_json},
    {"commands",
     "usage: vorrel commands\n  Lists every command with its argument keys and their types (text or array), "
     "in the order the command reads them.\n",
     0,
     0,
     {},
     no_arguments,
     {},
     print_commands,
     command_list},
};

Subcommand const* find_subcommand(std::string_view name) {
    for (auto const& subcommand : subcommands)
        if (subcommand.name == name)
            return &subcommand;
    return nullptr;
}

bool needs_desktop(std::string_view command) {
    return command == "select_and_copy_media" || command.starts_with("shell:");
}

struct Answer {
    int status;
    Json value;
};

Answer call(platform::Services& services, std::string_view command, std::string const& arguments,
            std::ostream& err) {
    if (needs_desktop(command)) {
        err << "vorrel: " << command
            << " needs the desktop program (it shows a window); run project-vorrel.\n";
        return {NeedsDesktop, {}};
    }
    auto answer = commands::command_table().call(services, command, arguments);
    if (!answer) {
        err << commands::not_found_text(command) << "\n";
        return {UsageError, {}};
    }
    if (!*answer) {
        err << answer->error() << "\n";
        return {CommandFailed, {}};
    }
    return {Success, std::move(answer->value())};
}

} // namespace

int run(std::vector<std::string> const& all_words, platform::Services& services, std::istream& in,
        std::ostream& out, std::ostream& err) {
    std::vector<std::string> words;
    bool json = false;
    bool help = false;
    bool to_stdout = false;
    for (auto const& word : all_words) {
        if (word == "--json")
            json = true;
        else if (word == "--help" || word == "-h")
            help = true;
        else if (word == "--stdout")
            to_stdout = true;
        else
            words.push_back(word);
    }
    if (words.empty()) {
        (help ? out : err) << overall_help;
        return help ? Success : UsageError;
    }
    auto const* subcommand = find_subcommand(words[0]);
    if (!subcommand) {
        err << "vorrel: unknown subcommand '" << words[0] << "'\n\n" << overall_help;
        return UsageError;
    }
    if (help) {
        out << subcommand->usage;
        return Success;
    }
    Words const rest = Words(words).subspan(1);
    if (rest.size() < subcommand->min_words || rest.size() > subcommand->max_words ||
        (to_stdout && subcommand->stdout_command.empty())) {
        err << subcommand->usage;
        return UsageError;
    }

    if (subcommand->local) {
        (json ? print_json : subcommand->print)(subcommand->local(), false, out);
        return Success;
    }
    std::string const command(subcommand->command.empty() ? std::string_view(rest[0]) : subcommand->command);
    auto const arguments = subcommand->arguments(rest, in);
    if (!arguments) {
        err << arguments.error() << "\n";
        return UsageError;
    }
    std::string const arguments_text = arguments->dump();
    // JSON and the rows of a listing are printed from the answer's text, with no tree of values built for
    // thousands of records. The command runs once whatever it answers.
    bool const as_json = json || subcommand->print == print_json;
    if (!to_stdout && !needs_desktop(command) && (as_json || subcommand->row_keys[0])) {
        auto const answer = commands::command_table().call_text(services, command, arguments_text);
        if (!answer) {
            err << commands::not_found_text(command) << "\n";
            return UsageError;
        }
        if (!*answer) {
            err << answer->error() << "\n";
            return CommandFailed;
        }
        std::string const& text = (*answer)->text;
        if (as_json) {
            out << indented_json(text) << "\n";
            return Success;
        }
        std::string rows;
        rows.reserve(text.size());
        if (RowReader(text, subcommand->row_keys).read(rows))
            out << rows;
        else
            subcommand->print(Json::parse(text), false, out);
        return Success;
    }
    auto answer = call(services, command, arguments_text, err);
    if (answer.status == Success && to_stdout)
        answer = call(services, subcommand->stdout_command, arguments_text, err);
    if (answer.status != Success)
        return answer.status;
    (json ? print_json : subcommand->print)(answer.value, to_stdout, out);
    return Success;
}

} // namespace vorrel::cli
