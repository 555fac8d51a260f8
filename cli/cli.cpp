/*
 * Turns the words of one command-line invocation into a call on the host's command table, or into
 * a Model Context Protocol server session. run strips --json, --help/-h and --stdout from anywhere
 * among the words and looks the first remaining word up as a subcommand. It then checks the word
 * count and either answers locally or builds a JSON argument object and hands it to call. call
 * refuses window commands and maps the table's outcome to an exit status. run_here wires this
 * system's services to the standard streams.
 */
#include "cli/cli.hpp"

#include "cli/subcommands.hpp"
#include "commands/command_table.hpp"
#include "mcp/server.hpp"
#include "platform/witness.hpp"

#include <iostream>
#include <istream>
#include <ostream>

namespace vorrel::cli {

using commands::AnswerFormat;
using commands::AnswerWriter;

namespace {

constexpr std::string_view mcp_usage =
    "usage: vorrel mcp [--allow-write]\n  Serves the vorrels to an AI assistant over standard input and "
    "output "
    "(the Model Context\n  Protocol, one JSON-RPC message a line). Read-only; --allow-write adds the tools "
    "add_session\n  and add_action, which write through the same commands as the desktop program.\n";

// A command needs the desktop program when its name begins "shell:" or its signature says it needs
// a window; a name with neither passes, so the table can report it as unknown.
bool needs_desktop(std::string_view command) {
    auto const* signature = commands::find_signature(command);
    return command.starts_with("shell:") || (signature && signature->window == commands::Window::Needed);
}

// Runs one command, its answer written by `out`; the exit status, with the reason on `err` when it failed.
int call(platform::Services& services, std::string_view command, std::string const& arguments,
         AnswerWriter& out, std::ostream& err) {
    // Checked before the table is asked, so a window command never runs here.
    if (needs_desktop(command)) {
        err << "vorrel: " << command
            << " needs the desktop program (it shows a window); run project-vorrel.\n";
        return NeedsDesktop;
    }
    // The outcome has two layers: an empty outer value means the table has no such command (status
    // 2), an outer value holding an error means the command ran and failed (status 1).
    auto const outcome = commands::command_table().call(services, command, arguments, out);
    if (!outcome) {
        err << commands::not_found_text(command) << "\n";
        return UsageError;
    }
    if (!*outcome) {
        err << outcome->error() << "\n";
        return CommandFailed;
    }
    return Success;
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
    // With no subcommand word, --help sends the overall help to out and succeeds; without it the
    // same text goes to err with status 2.
    if (words.empty()) {
        (help ? out : err) << overall_help;
        return help ? Success : UsageError;
    }
    if (words[0] == "mcp") {
        // A server, not one command: its standard output carries protocol messages only.
        bool allow_write = false;
        // For mcp, --json and --stdout are usage errors, and so is any extra word but
        // --allow-write; the conditional picks which flag each word sets, so "mcp --allow-write x"
        // sets both and prints the usage.
        bool usage = json || to_stdout;
        for (std::size_t i = 1; i < words.size(); ++i)
            (words[i] == "--allow-write" ? allow_write : usage) = true;
        if (help || usage) {
            (help ? out : err) << mcp_usage;
            return help ? Success : UsageError;
        }
        return mcp::run(services, allow_write, in, out, err);
    }
    auto const* subcommand = find_subcommand(words[0]);
    if (!subcommand) {
        err << "vorrel: unknown subcommand '" << words[0] << "'\n\n" << overall_help;
        return UsageError;
    }
    // Checked only once the subcommand is found, so "vorrel list --help" prints list's usage while
    // an unknown name still fails.
    if (help) {
        out << subcommand->usage;
        return Success;
    }
    Words const rest = Words(words).subspan(1);
    // The word counts leave out the subcommand itself; --stdout is allowed only where the
    // subcommand names a command to answer it.
    if (rest.size() < subcommand->min_words || rest.size() > subcommand->max_words ||
        (to_stdout && subcommand->stdout_command.empty())) {
        err << subcommand->usage;
        return UsageError;
    }

    AnswerFormat const format = json ? AnswerFormat::Indented : subcommand->format;
    std::string text;
    // Local subcommands answer without the command table; in rows format a text writer is
    // preferred when the subcommand has one, and otherwise the writer's answer gets a closing line
    // feed.
    if (subcommand->local) {
        if (format == AnswerFormat::Rows && subcommand->local_text) {
            subcommand->local_text(text);
        } else {
            AnswerWriter writer(text, format, subcommand->rows);
            subcommand->local(writer);
            text.push_back('\n');
        }
        out << text;
        return Success;
    }
    // With no fixed command the first remaining word names it, as in "call COMMAND"; its signature
    // is passed on so positional words can follow its declared keys.
    std::string_view const command =
        subcommand->command.empty() ? std::string_view(rest[0]) : subcommand->command;
    auto const arguments = subcommand->arguments(rest, in, commands::find_signature(command));
    if (!arguments) {
        err << arguments.error() << "\n";
        return UsageError;
    }
    std::string const arguments_text = arguments->dump();
    std::string_view answered = command;
    if (subcommand->notes) {
        // The answer is read as a value for the notes, which go to standard error; standard output gets the
        // answer as the format asks, or the --stdout document.
        std::string compact;
        AnswerWriter first(compact, AnswerFormat::Compact);
        if (int const status = call(services, command, arguments_text, first, err); status != Success)
            return status;
        // Only reached on success, so the compact text is the command's answer and parses as one
        // value.
        auto const answer = nlohmann::ordered_json::parse(compact);
        std::string notes;
        subcommand->notes(answer, notes);
        err << notes;
        if (!to_stdout) {
            if (format == AnswerFormat::Rows) {
                // Rows here come from the answer's record: one tab-separated line in column order,
                // strings unquoted and any other value as JSON.
                for (std::size_t i = 0; i < subcommand->rows.columns.size(); ++i) {
                    auto const& cell = answer[std::string(subcommand->rows.columns[i])];
                    text.append(i ? "\t" : "")
                        .append(cell.is_string() ? cell.get<std::string>() : cell.dump());
                }
            } else {
                // Invalid UTF-8 in the answer is replaced rather than made to throw.
                text = answer.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            }
            out << text << '\n';
            return Success;
        }
        // With --stdout the notes have already gone to err; the second command below runs with the
        // same arguments.
        answered = subcommand->stdout_command;
    } else if (to_stdout) {
        // The command's own answer gives way to the one --stdout asks for.
        std::string discarded;
        // The first command runs for its effect and its answer is dropped; if it fails, the second
        // is never called.
        AnswerWriter first(discarded, AnswerFormat::Compact);
        if (int const status = call(services, command, arguments_text, first, err); status != Success)
            return status;
        answered = subcommand->stdout_command;
    }
    AnswerWriter writer(text, format, subcommand->rows);
    if (int const status = call(services, answered, arguments_text, writer, err); status != Success)
        return status;
    // Rows end their own lines; a lone value gets one, unless it is a document printed as it is stored.
    auto const* signature = commands::find_signature(answered);
    bool const lone = signature && signature->answer.type != commands::AnswerType::Record &&
                      signature->answer.type != commands::AnswerType::Records;
    if (format != AnswerFormat::Rows || (lone && !to_stdout))
        text.push_back('\n');
    out << text;
    return Success;
}

int run_here(std::vector<std::string> const& words) {
    platform::SystemEnvironment environment;
    platform::SystemClock clock;
    platform::SystemProcessStarter processes;
    platform::NoFilePicker file_picker;
    platform::Services services{environment, clock, processes, file_picker};
    // A desktop program that watches the vorrel can say nothing changed there, so a search need not compare
    // every file with its index.
    platform::RemoteWitness witness(environment);
    services.changes = &witness;
    return run(words, services, std::cin, std::cout, std::cerr);
}

} // namespace vorrel::cli
