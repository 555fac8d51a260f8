#include "cli/cli.hpp"

#include "commands/command_table.hpp"

#include <ostream>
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
  call COMMAND [JSON]       runs any command with its arguments as one JSON object; prints the answer as JSON

options:
  --json                    print the command's answer as JSON instead of text
  --help                    this text; "vorrel SUBCOMMAND --help" for one subcommand

exit status: 0 success, 1 the command failed (its error text on standard error), 2 usage error,
3 the command needs the desktop program (the file dialog, window operations).
)";

struct Subcommand {
    std::string_view name;
    std::string_view usage;
    std::size_t min_words;
    std::size_t max_words;
};

constexpr Subcommand subcommands[] = {
    {"list", "usage: vorrel list\n  Lists the vorrels of the workspace root: name, type and path, tab-separated.\n", 0, 0},
    {"create", "usage: vorrel create NAME [TYPE]\n  Creates the vorrel NAME (type TYPE, empty when left out) and prints its path.\n", 1, 2},
    {"sessions", "usage: vorrel sessions PATH\n  Lists the session documents: time, type, title and path, tab-separated, newest first.\n", 1, 1},
    {"media", "usage: vorrel media PATH\n  Lists the media files: time, category, media type and path, tab-separated, newest first.\n", 1, 1},
    {"direction", "usage: vorrel direction PATH\n  Prints the project direction: goal, stage, problem, constraints and the action list.\n", 1, 1},
    {"pack", "usage: vorrel pack PATH [--stdout]\n  Generates context/context-pack.md and prints its path; with --stdout, prints the pack itself.\n", 1, 2},
    {"call", "usage: vorrel call COMMAND [JSON]\n  Runs COMMAND with the JSON object of arguments (default {}) and prints the answer as JSON.\n", 1, 2},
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

Answer call(platform::Services& services, std::string_view command, std::string_view arguments, std::ostream& err) {
    if (needs_desktop(command)) {
        err << "vorrel: " << command << " needs the desktop program (it shows a window); run project-vorrel.\n";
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

Json path_arguments(std::string const& path) { return Json{{"path", path}}; }

} // namespace

int run(std::vector<std::string> const& all_words, platform::Services& services, std::ostream& out,
        std::ostream& err) {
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
    std::size_t const count = words.size() - 1;
    if (count < subcommand->min_words || count > subcommand->max_words || (to_stdout && subcommand->name != "pack")) {
        err << subcommand->usage;
        return UsageError;
    }

    auto const name = subcommand->name;
    if (name == "call") {
        std::string const arguments = count == 2 ? words[2] : "{}";
        Json const parsed = Json::parse(arguments, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            err << "vorrel: the arguments must be one JSON object, for example '{\"path\":\"...\"}'\n";
            return UsageError;
        }
        auto const answer = call(services, words[1], arguments, err);
        if (answer.status == Success)
            out << answer.value.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
        return answer.status;
    }

    std::string command;
    Json arguments = Json::object();
    if (name == "list") {
        command = "list_vorrels";
    } else if (name == "create") {
        command = "create_vorrel";
        arguments = Json{{"name", words[1]}, {"kind", count == 2 ? words[2] : ""}};
    } else if (name == "sessions") {
        command = "list_sessions";
        arguments = path_arguments(words[1]);
    } else if (name == "media") {
        command = "list_media";
        arguments = path_arguments(words[1]);
    } else if (name == "direction") {
        command = "read_project_direction";
        arguments = path_arguments(words[1]);
    } else {
        command = "generate_context_pack";
        arguments = path_arguments(words[1]);
    }

    auto answer = call(services, command, arguments.dump(), err);
    if (answer.status != Success)
        return answer.status;
    if (name == "pack" && to_stdout) {
        answer = call(services, "read_context_pack", arguments.dump(), err);
        if (answer.status != Success)
            return answer.status;
    }

    Json const& value = answer.value;
    if (json) {
        out << value.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    } else if (name == "list") {
        print_rows(value, {"name", "kind", "path"}, out);
    } else if (name == "create") {
        out << text_of(value, "path") << "\n";
    } else if (name == "sessions") {
        print_rows(value, {"timestamp", "session_type", "title", "path"}, out);
    } else if (name == "media") {
        print_rows(value, {"timestamp", "category", "media_type", "path"}, out);
    } else if (name == "direction") {
        static constexpr std::pair<char const*, char const*> sections[] = {
            {"goal", "Project Goal"},      {"stage", "Current Stage"},   {"problem", "Problem Being Solved"},
            {"constraints", "Key Constraints"}, {"next_action", "Next Action"},
        };
        bool first = true;
        for (auto const& [key, heading] : sections) {
            out << (first ? "" : "\n") << "## " << heading << "\n" << text_of(value, key) << "\n";
            first = false;
        }
    } else {
        out << (value.is_string() ? value.get<std::string>() : value.dump()) << (to_stdout ? "" : "\n");
    }
    return Success;
}

} // namespace vorrel::cli
