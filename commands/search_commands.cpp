/*
 * Registers the single search command, which reads the vorrel path, query text and hit limit,
 * confirms the vorrel and every folder the search reads lie inside the workspace scope, runs the
 * search, and writes each hit as a record in one array. Every check runs before the search, so a
 * refused path means no document is read.
 */
#include "commands/command_table.hpp"
#include "commands/path_arguments.hpp"
#include "commands/records.hpp"
#include "search/search_index.hpp"

namespace vorrel::commands {

namespace {

// Reads the documents a search may show, so each place it reads from must lie inside the workspace too.
Result<void> check_searched_folders(VorrelPath const& vorrel) {
    TRY(vorrel.scope.inside(vorrel.path / "sessions"));
    TRY(vorrel.scope.inside(vorrel.path / "media"));
    TRY(check_direction_documents(vorrel));
    return {};
}

Result<void> search_vorrel(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const query = TRY(args.text("query"));
    auto const limit = TRY(args.count("limit"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    // Checked only after all three arguments are read, so a malformed argument refuses the call
    // before the filesystem is consulted.
    TRY(check_searched_folders(vorrel));
    auto const hits =
        TRY(search::search_vorrel(services.environment, vorrel.path, query, limit, services.changes));
    // Opened only once the search has succeeded, so a failed search returns its error with nothing
    // written to the answer.
    out.begin_array();
    for (auto const& hit : hits)
        write(out, hit);
    out.end_array();
    return {};
}
// These names match the ones the handler reads.
constexpr ArgumentSpec search_vorrel_arguments[] = {
    {"path", ArgumentType::Text}, {"query", ArgumentType::Text}, {"limit", ArgumentType::Number}};

Command const commands[] = {
    {"search_vorrel",
     search_vorrel_arguments,
     Access::Read,
     Window::None,
     {AnswerType::Records, &search_result_record},
     search_vorrel},
};

} // namespace

std::span<Command const> search_commands() {
    return commands;
}

} // namespace vorrel::commands
