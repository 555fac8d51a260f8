/*
 * Registers three commands on a vorrel's context pack (generate, read and open) and offers a
 * preview that renders a pack without writing it. Each handler reads the "path" argument, has
 * checked_vorrel_path check it against the workspace scope, checks the pack file's own path
 * against that scope, and only then calls storage. Generating and previewing go through
 * checked_pack_vorrel, which also checks the direction documents and the sessions and media
 * folders that the pack reads. The table reaches the rest of the program through
 * context_commands().
 */
#include "commands/command_table.hpp"
#include "commands/context_pack_preview.hpp"
#include "commands/path_arguments.hpp"
#include "commands/records.hpp"
#include "platform/fs.hpp"
#include "storage/context_pack.hpp"
#include "tools/launch_plans.hpp"

namespace vorrel::commands {

namespace {

// The documents a pack reads must not lead out of the workspace.
Result<VorrelPath> checked_pack_vorrel(platform::Services& services, std::string const& path) {
    auto vorrel = TRY(checked_vorrel_path(services, path));
    // The checks run in order, and the first one that fails ends the call with its error before
    // anything is read.
    TRY(check_direction_documents(vorrel));
    TRY(vorrel.scope.inside(vorrel.path / "sessions"));
    TRY(vorrel.scope.inside(vorrel.path / "media"));
    return vorrel;
}

Result<void> generate_context_pack(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    // maxTokens may be absent, in which case the pack is not fitted to a budget.
    auto const max_tokens = TRY(args.optional_count("maxTokens", 1));
    // When the argument is absent, secrets are redacted by default.
    bool const redact = TRY(args.optional_boolean("redact")).value_or(true);
    auto const vorrel = TRY(checked_pack_vorrel(services, path));
    // The pack file is the one thing this command writes, so its path must stay inside the
    // workspace as well.
    TRY(vorrel.scope.inside(storage::context_pack_path(vorrel.path)));
    // The WrittenPack answer is written by the hand-made writer in records.cpp: path, leftOut,
    // estimatedTokens and the findings array.
    write(out, TRY(storage::write_context_pack(services.clock, vorrel.path, max_tokens, redact)));
    return {};
}

Result<void> read_context_pack(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    TRY(vorrel.scope.inside(storage::context_pack_path(vorrel.path)));
    // The answer is the stored pack text as it is, with no record around it.
    out.text(TRY(storage::read_context_pack(vorrel.path)));
    return {};
}

Result<void> open_context_pack(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    TRY(vorrel.scope.inside(storage::context_pack_path(vorrel.path)));
    // storage chooses which file to open; the command answers null once the process has started,
    // and a failed start refuses the call.
    auto const file = TRY(storage::context_pack_to_open(vorrel.path));
    // The same opener as any file the user opens in its default application.
    TRY(services.processes.start(tools::host_plans().default_application(platform::utf8_of(file))));
    out.null();
    return {};
}

constexpr ArgumentSpec vorrel_path[] = {{"path", ArgumentType::Text}};
// maxTokens and redact carry extra members that set them apart from path; the handler reads both
// as optional arguments.
constexpr ArgumentSpec generate_arguments[] = {{"path", ArgumentType::Text},
                                               {"maxTokens", ArgumentType::Number, nullptr, true},
                                               {"redact", ArgumentType::Boolean, nullptr, true}};

// Only generate is marked Access::Write, because read and open leave the vorrel's files as they
// are.
Command const commands[] = {
    {"generate_context_pack",
     generate_arguments,
     Access::Write,
     Window::None,
     {AnswerType::Record, &written_pack_record},
     generate_context_pack},
    {"read_context_pack", vorrel_path, Access::Read, Window::None, {AnswerType::Text}, read_context_pack},
    {"open_context_pack", vorrel_path, Access::Read, Window::None, {AnswerType::Null}, open_context_pack},
};

} // namespace

Result<storage::PackText> context_pack_preview(platform::Services& services, std::string const& path,
                                               std::optional<std::uint64_t> max_tokens) {
    // Unlike generate_context_pack, the preview does not check the pack file's path, because
    // nothing is written there.
    auto const vorrel = TRY(checked_pack_vorrel(services, path));
    // A pack handed to an assistant never carries the secrets it found.
    return storage::render_context_pack(services.clock, vorrel.path, max_tokens, true);
}

// The span views the static table, so it stays valid for the whole run.
std::span<Command const> context_commands() {
    return commands;
}

} // namespace vorrel::commands
