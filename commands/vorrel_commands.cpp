/*
 * Three commands on vorrels as a whole: create one, look up the vorrel a new name would collide
 * with, and list them all. None of them takes a vorrel path; each works from the environment in
 * services and writes the storage result as vorrel records.
 */
#include "commands/command_table.hpp"
#include "commands/records.hpp"
#include "storage/workspace.hpp"

namespace vorrel::commands {

namespace {

constexpr auto Text = ArgumentType::Text;

Result<void> create_vorrel(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const name = TRY(args.text("name"));
    auto const kind = TRY(args.text("kind"));
    // The one record created is the whole answer, matching the table's Record answer type.
    write(out, TRY(storage::create_vorrel(services.environment, name, kind)));
    return {};
}
constexpr ArgumentSpec create_vorrel_arguments[] = {{"name", Text}, {"kind", Text}};

// Zero or one record: the vorrel already in the folder that creating this name would use, so the page can
// ask before a create renames it.
Result<void> existing_vorrel(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const name = TRY(args.text("name"));
    // No existing vorrel is not an error: the answer is then an empty array.
    auto const existing = TRY(storage::existing_vorrel(services.environment, name));
    out.begin_array();
    if (existing)
        write(out, *existing);
    out.end_array();
    return {};
}
constexpr ArgumentSpec existing_vorrel_arguments[] = {{"name", Text}};

// It takes no arguments, and its table entry lists none.
Result<void> list_vorrels(platform::Services& services, Arguments const&, AnswerWriter& out) {
    auto const vorrels = TRY(storage::list_vorrels(services.environment));
    out.begin_array();
    for (auto const& vorrel : vorrels)
        write(out, vorrel);
    out.end_array();
    return {};
}

// Only create_vorrel is marked Write; the lookup and listing only read.
Command const commands[] = {
    {"create_vorrel",
     create_vorrel_arguments,
     Access::Write,
     Window::None,
     {AnswerType::Record, &vorrel_record},
     create_vorrel},
    {"existing_vorrel",
     existing_vorrel_arguments,
     Access::Read,
     Window::None,
     {AnswerType::Records, &vorrel_record},
     existing_vorrel},
    {"list_vorrels", {}, Access::Read, Window::None, {AnswerType::Records, &vorrel_record}, list_vorrels},
};

} // namespace

std::span<Command const> vorrel_commands() {
    return commands;
}

} // namespace vorrel::commands
