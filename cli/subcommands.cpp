/*
 * Describes each subcommand of the command-line program as one constant row. A row holds its usage
 * text, the range of words it takes, the command it calls and a function that turns the words into
 * a JSON argument object. It may also hold a command for --stdout, its answer format and columns,
 * and local writers or a notes function. find_subcommand searches these rows by name. The search
 * and pack builders take their options anywhere among the words and refuse malformed numbers with
 * a usage text. The local writers describe the command table and the session types, as records
 * through an AnswerWriter or as tab-separated text.
 */
#include "cli/subcommands.hpp"

#include "platform/fs.hpp"
#include "storage/json_read.hpp"
#include "storage/session_types.hpp"

#include <charconv>
#include <istream>
#include <iterator>
#include <limits>
#include <optional>

namespace vorrel::cli {

using commands::AnswerFormat;
using commands::AnswerWriter;
using commands::RowLayout;
using Json = nlohmann::ordered_json;

// Printed by run when no subcommand is given or the first word names none.
std::string_view const overall_help = R"(usage: vorrel [--json] SUBCOMMAND [ARGUMENTS]

Works on the vorrels under ~/Projects/Vorrels, through the same commands as the desktop program.

subcommands:
  list                      the vorrels: name, type and path, one per line
  create NAME [TYPE]        creates a vorrel (or completes an existing folder) and prints its path
  sessions PATH             the session documents of the vorrel at PATH, newest first
  media PATH                the media files of the vorrel at PATH, newest first
  direction PATH            the project direction of the vorrel at PATH
  pack PATH [--max-tokens N] [--no-redact] [--stdout]
                            generates the context pack and prints its path (or, with --stdout, the pack);
                            its estimated size in tokens and the secrets it redacted go to standard error
  search PATH QUERY... [--limit N]
                            searches the vorrel at PATH: kind, title, path and excerpt of each result, best
                            first (20 unless --limit says)
  call COMMAND [JSON|-|@FILE]
                            runs any command with its arguments as one JSON object, given as a word, on
                            standard input (-) or in a file (@FILE); prints the answer as JSON
  commands                  every command with its argument keys and their types
  session-types             the session types with their field labels
  mcp [--allow-write]       serves the vorrels to AI assistants over standard input and output (the
                            Model Context Protocol); read-only unless --allow-write is given

options:
  --json                    print the command's answer as JSON instead of text
  --help                    this text; "vorrel SUBCOMMAND --help" for one subcommand

exit status: 0 success, 1 the command failed (its error text on standard error), 2 usage error,
3 the command needs the desktop program (the file dialog, window operations).
)";

namespace {

// The words in the order the command declares its keys, a key left out as empty text.
Result<Json> positional_arguments(Words words, std::istream&, commands::Command const* command) {
    // With no signature the object stays empty. For a command declaring keys a and b, the words
    // {"x"} give {"a":"x","b":""}; words beyond the declared keys are dropped.
    Json out = Json::object();
    if (!command)
        return out;
    for (std::size_t i = 0; i < command->arguments.size(); ++i)
        out[std::string(command->arguments[i].key)] = i < words.size() ? words[i] : std::string();
    return out;
}

// The JSON object as a word, "-" for standard input or "@FILE" for a file: one argument of the command
// line is limited by the system (128 KiB on Linux), a session or a direction is not.
Result<Json> call_arguments(Words words, std::istream& in, commands::Command const*) {
    // words[0] is the command name, so with no second word the arguments are the empty object.
    std::string text = "{}";
    // "-" is tested before "@", so it always means standard input, which is read to its end.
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
    // A discarded value marks text that did not parse; a valid non-object such as [] is refused as
    // well.
    Json parsed = storage::parse_outside_json<Json>(text);
    if (parsed.is_discarded() || !parsed.is_object())
        return Error{"vorrel: the arguments must be one JSON object, for example '{\"path\":\"...\"}'"};
    return parsed;
}

// PATH, then the query's words, with "--limit N" (or "--limit=N") anywhere among them.
Result<Json> search_arguments(Words words, std::istream&, commands::Command const*) {
    static constexpr std::string_view usage_text =
        "vorrel: --limit takes a whole number, for example --limit 50";
    // Defaults to 20; when --limit is given more than once, the last one holds.
    std::uint64_t limit = 20;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string_view number;
        if (words[i] == "--limit") {
            // "--limit" as the last word has no number to take.
            if (i + 1 == words.size())
                return Error{std::string(usage_text)};
            number = words[++i];
        } else if (words[i].starts_with("--limit=")) {
            // Skips the eight characters of "--limit=", so "--limit=50" yields "50".
            number = std::string_view(words[i]).substr(8);
        } else {
            rest.push_back(words[i]);
            continue;
        }
        auto const [end, error] = std::from_chars(number.data(), number.data() + number.size(), limit);
        // The whole word must be digits: "50x" stops early, "-5" is refused by the unsigned parse
        // and an empty value is refused outright.
        if (error != std::errc{} || end != number.data() + number.size() || number.empty())
            return Error{std::string(usage_text)};
    }
    // rest[0] is the path and at least one query word must follow; they are joined by single
    // spaces, so ["p","red","box"] gives the query "red box".
    if (rest.size() < 2)
        return Error{"usage: vorrel search PATH QUERY... [--limit N]"};
    std::string query;
    for (std::size_t i = 1; i < rest.size(); ++i)
        query.append(i > 1 ? " " : "").append(rest[i]);
    return Json{{"path", rest[0]}, {"query", query}, {"limit", limit}};
}

// PATH, with "--max-tokens N" (or "--max-tokens=N") and "--no-redact" anywhere after the subcommand.
Result<Json> pack_arguments(Words words, std::istream&, commands::Command const*) {
    static constexpr std::string_view usage_text =
        "vorrel: --max-tokens takes a whole number of 1 or more, for example --max-tokens 32000";
    Json out = Json::object();
    std::vector<std::string> rest;
    // Redaction stays on unless --no-redact appears, which may come more than once.
    bool redact = true;
    std::optional<std::uint64_t> max_tokens;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string_view number;
        if (words[i] == "--no-redact") {
            redact = false;
            continue;
        }
        if (words[i] == "--max-tokens") {
            if (i + 1 == words.size())
                return Error{std::string(usage_text)};
            number = words[++i];
        } else if (words[i].starts_with("--max-tokens=")) {
            // Skips the thirteen characters of "--max-tokens=".
            number = std::string_view(words[i]).substr(13);
        } else {
            rest.push_back(words[i]);
            continue;
        }
        std::uint64_t value = 0;
        auto const [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // Zero is refused along with malformed text, so a given limit is at least 1.
        if (error != std::errc{} || end != number.data() + number.size() || number.empty() || value == 0)
            return Error{std::string(usage_text)};
        max_tokens = value;
    }
    // Exactly one word besides the options; the row's limit of four words fits PATH, "--max-tokens
    // N" and "--no-redact", since run has already removed --stdout.
    if (rest.size() != 1)
        return Error{"usage: vorrel pack PATH [--max-tokens N] [--no-redact] [--stdout]"};
    out["path"] = rest[0];
    // maxTokens is written only when given, while redact is always written.
    if (max_tokens)
        out["maxTokens"] = *max_tokens;
    out["redact"] = redact;
    return out;
}

// Puts a comma before each digit whose count of remaining digits is a multiple of three: for
// 12345, at index 2 five less two is three, giving "12,345".
std::string grouped(std::uint64_t value) {
    std::string const digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// "about 12,345 tokens (an estimate...)", what was left out, then one line a finding: whether it was
// redacted, the rule and where in the pack.
void pack_notes(Json const& answer, std::string& out) {
    // The answer must hold estimatedTokens as an unsigned number, leftOut as text and findings as
    // an array, or the get calls throw.
    out.append("about ")
        .append(grouped(answer["estimatedTokens"].get<std::uint64_t>()))
        .append(" tokens (an estimate at four bytes a token; an assistant's own count differs)\n");
    if (auto const left_out = answer["leftOut"].get<std::string>(); !left_out.empty())
        out.append(left_out).append("\n");
    // Each finding becomes one line, "redacted" or "not redacted", then its rule and its place,
    // separated by tabs.
    for (auto const& finding : answer["findings"]) {
        out.append(finding["redacted"].get<bool>() ? "redacted\t" : "not redacted\t")
            .append(finding["rule"].get<std::string>())
            .append("\t")
            .append(finding["where"].get<std::string>())
            .append("\n");
    }
}

// Each list names the answer's keys in the order their cells are printed.
constexpr std::string_view vorrel_columns[] = {"name", "kind", "path"};
constexpr std::string_view created_columns[] = {"path"};
constexpr std::string_view pack_columns[] = {"path"};
constexpr std::string_view session_columns[] = {"timestamp", "session_type", "title", "path"};
constexpr std::string_view media_columns[] = {"timestamp", "category", "media_type", "path"};
constexpr std::string_view search_columns[] = {"kind", "title", "path", "excerpt"};
constexpr std::string_view direction_columns[] = {"goal", "stage", "problem", "constraints", "next_action"};

// Cells are matched to headings by position, so there must be no more cells than the five
// headings; each becomes a "## " heading with its text below.
void lay_out_direction(std::span<std::string const> cells, std::string& out) {
    static constexpr std::string_view headings[] = {"Project Goal", "Current Stage", "Problem Being Solved",
                                                    "Key Constraints", "Next Action"};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        out.append(i ? "\n## " : "## ").append(headings[i]).append("\n").append(cells[i]).append("\n");
    }
}

void write_answer_spec(AnswerWriter& out, commands::AnswerSpec const& answer);

// A field whose items are a record is described through a recursive call, so nested records appear
// in full at any depth.
void write_record_type(AnswerWriter& out, commands::RecordType const& type) {
    out.begin_record();
    out.key("name");
    out.text(type.name);
    out.key("fields");
    out.begin_array();
    for (auto const& field : type.fields) {
        out.begin_record();
        out.key("key");
        out.text(field.key);
        out.key("type");
        out.text(commands::field_type_name(field.type));
        if (field.items) {
            out.key("items");
            write_record_type(out, *field.items);
        }
        out.end_record();
    }
    out.end_array();
    out.end_record();
}

void write_answer_spec(AnswerWriter& out, commands::AnswerSpec const& answer) {
    // Indexed by the answer type's underlying value, so this order must match the enumeration's.
    static constexpr std::string_view names[] = {"null", "boolean", "text", "record", "array"};
    out.begin_record();
    out.key("type");
    out.text(names[static_cast<std::size_t>(answer.type)]);
    if (answer.record) {
        // A Records answer describes its record as "items", any other as "record".
        out.key(answer.type == commands::AnswerType::Records ? "items" : "record");
        write_record_type(out, *answer.record);
    }
    out.end_record();
}

// Every command of the table: its argument keys and their types in the order the command reads them,
// whether it only reads, whether it needs a window, and the answer it gives, each record described in full.
void command_list(AnswerWriter& out) {
    out.begin_array();
    for (auto const& command : commands::command_signatures()) {
        out.begin_record();
        out.key("name");
        out.text(command.name);
        out.key("arguments");
        out.begin_array();
        for (auto const& argument : command.arguments) {
            out.begin_record();
            out.key("key");
            out.text(argument.key);
            out.key("type");
            out.text(commands::type_name(argument.type));
            if (argument.items) {
                out.key("items");
                write_record_type(out, *argument.items);
            }
            // The optional key is written only when true, so a reader treats its absence as
            // required.
            if (argument.optional) {
                out.key("optional");
                out.boolean(true);
            }
            out.end_record();
        }
        out.end_array();
        out.key("access");
        out.text(command.access == commands::Access::Read ? "read" : "write");
        out.key("window");
        out.boolean(command.window == commands::Window::Needed);
        out.key("answer");
        write_answer_spec(out, command.answer);
        out.end_record();
    }
    out.end_array();
}

// One line a command: its name, then for each argument a tab, its key, "?:" if optional or ":" if
// not, and its type name.
void command_list_text(std::string& out) {
    for (auto const& command : commands::command_signatures()) {
        out.append(command.name);
        for (auto const& argument : command.arguments)
            out.append("\t")
                .append(argument.key)
                .append(argument.optional ? "?:" : ":")
                .append(commands::type_name(argument.type));
        out.append("\n");
    }
}

// The session types the program writes, each with its field labels in form order.
void session_type_list(commands::AnswerWriter& out) {
    out.begin_array();
    // Each type's fields are written as a plain array of labels, in form order.
    for (auto const& type : storage::session_types()) {
        out.begin_record();
        out.key("id");
        out.text(type.id);
        out.key("label");
        out.text(type.label);
        out.key("description");
        out.text(type.description);
        out.key("fields");
        out.begin_array();
        for (auto const field : type.fields)
            out.text(field);
        out.end_array();
        out.end_record();
    }
    out.end_array();
}

// One line a type: its label, then each field label after a tab.
void session_type_list_text(std::string& out) {
    for (auto const& type : storage::session_types()) {
        out.append(type.label);
        for (auto const field : type.fields)
            out.append("\t").append(field);
        out.append("\n");
    }
}

// Rows list name, usage, fewest and most words, command, argument builder, --stdout command,
// format and columns, then optionally local writer, local text writer and notes. call leaves its
// command empty, so run takes it from the first word; commands and session-types answer locally;
// search takes any number of words.
constexpr Subcommand subcommands[] = {
    {"list",
     "usage: vorrel list\n  Lists the vorrels of the workspace root: name, type and path, tab-separated.\n",
     0,
     0,
     "list_vorrels",
     positional_arguments,
     {},
     AnswerFormat::Rows,
     {vorrel_columns}},
    {"create",
     "usage: vorrel create NAME [TYPE]\n  Creates the vorrel NAME (type TYPE, empty when left out) and "
     "prints its path.\n  A folder of that name that exists already keeps its files and takes this name and "
     "type\n  (vorrel call existing_vorrel '{\"name\":\"NAME\"}' shows what it holds first).\n",
     1,
     2,
     "create_vorrel",
     positional_arguments,
     {},
     AnswerFormat::Rows,
     {created_columns}},
    {"sessions",
     "usage: vorrel sessions PATH\n  Lists the session documents: time, type, title and path, tab-separated, "
     "newest first.\n",
     1,
     1,
     "list_sessions",
     positional_arguments,
     {},
     AnswerFormat::Rows,
     {session_columns}},
    {"media",
     "usage: vorrel media PATH\n  Lists the media files: time, category, media type and path, tab-separated, "
     "newest first.\n",
     1,
     1,
     "list_media",
     positional_arguments,
     {},
     AnswerFormat::Rows,
     {media_columns}},
    {"direction",
     "usage: vorrel direction PATH\n  Prints the project direction: goal, stage, problem, constraints and "
     "the action list.\n",
     1,
     1,
     "read_project_direction",
     positional_arguments,
     {},
     AnswerFormat::Rows,
     {direction_columns, lay_out_direction}},
    {"pack",
     "usage: vorrel pack PATH [--max-tokens N] [--no-redact] [--stdout]\n  Generates context/context-pack.md "
     "and prints its path; with --stdout, prints the pack itself.\n  --max-tokens N fits the pack to N "
     "tokens "
     "(estimated): the vorrel, its direction and action\n  board always, then the newest sessions, then the "
     "media list; a line at its top says what\n  was left out. Secrets (API keys, tokens, private keys, "
     "passwords in web addresses) are\n  replaced by [REDACTED:rule] unless --no-redact is given; the pack's "
     "estimated size and\n  each secret found (rule and where, never the secret) go to standard error.\n",
     1,
     4,
     "generate_context_pack",
     pack_arguments,
     "read_context_pack",
     AnswerFormat::Rows,
     {pack_columns},
     nullptr,
     nullptr,
     pack_notes},
    {"search",
     "usage: vorrel search PATH QUERY... [--limit N]\n  Searches the sessions, the direction, the media "
     "names and "
     "captions and the starting notes of the vorrel at PATH. Prints kind, title, path and excerpt, "
     "tab-separated, best first; N results at most (20 unless given).\n  All words must match, in any order; "
     "\"a phrase\" in quotes; serv* matches as a prefix, and so does the last word.\n",
     2,
     std::numeric_limits<std::size_t>::max(),
     "search_vorrel",
     search_arguments,
     {},
     AnswerFormat::Rows,
     {search_columns}},
    {"call",
     "usage: vorrel call COMMAND [JSON|-|@FILE]\n  Runs COMMAND with the JSON object of arguments (default "
     "{}) and prints the answer as JSON.\n  The object is the word JSON, standard input with -, or the "
     "content of FILE with @FILE.\n",
     1,
     2,
     {},
     call_arguments,
     {},
     AnswerFormat::Indented,
     {}},
    {"commands",
     "usage: vorrel commands\n  Lists every command with its argument keys and their types (text or array), "
     "in the order the command reads them.\n",
     0,
     0,
     {},
     positional_arguments,
     {},
     AnswerFormat::Rows,
     {},
     command_list,
     command_list_text},
    {"session-types",
     "usage: vorrel session-types\n  Lists the session types: each label and its field labels in form order, "
     "tab-separated.\n",
     0,
     0,
     {},
     positional_arguments,
     {},
     AnswerFormat::Rows,
     {},
     session_type_list,
     session_type_list_text},
};

} // namespace

// A linear scan comparing names exactly; null when no row matches.
Subcommand const* find_subcommand(std::string_view name) {
    for (auto const& subcommand : subcommands)
        if (subcommand.name == name)
            return &subcommand;
    return nullptr;
}

} // namespace vorrel::cli
