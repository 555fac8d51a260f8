/*
 * Commands that save and read a vorrel's project direction, which is five texts: goal, stage,
 * problem, constraints and next action. save_start_here writes the direction without any
 * condition. save_project_direction writes only when the stored document still matches the
 * "expected" texts the page read, so an edit made meanwhile is refused instead of lost. Each
 * handler reads its arguments first, then checks the vorrel path and the document paths against
 * the workspace scope, and only then calls storage. read_project_direction and start_here_exists
 * only read.
 */
#include "commands/command_table.hpp"
#include "commands/path_arguments.hpp"
#include "commands/records.hpp"
#include "storage/direction.hpp"

namespace vorrel::commands {

namespace {

constexpr auto Text = ArgumentType::Text;

// The five texts both saves take, in the order they read them.
Result<storage::ProjectDirection> direction_arguments(Arguments const& args) {
    // Each text is required: the first key that is missing or not a text refuses the call. The
    // argument key "nextAction" fills the member next_action.
    storage::ProjectDirection direction;
    direction.goal = TRY(args.text("goal"));
    direction.stage = TRY(args.text("stage"));
    direction.problem = TRY(args.text("problem"));
    direction.constraints = TRY(args.text("constraints"));
    direction.next_action = TRY(args.text("nextAction"));
    return direction;
}

Result<void> save_start_here(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const direction = TRY(direction_arguments(args));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    // Only the current direction document is checked here, while save_project_direction also
    // checks the legacy one through check_direction_documents.
    TRY(vorrel.scope.inside(storage::direction_document_path(vorrel.path)));
    TRY(storage::save_start_here(vorrel.path, direction));
    out.null();
    return {};
}
// These are the keys direction_arguments reads, after path.
constexpr ArgumentSpec save_start_here_arguments[] = {{"path", Text},        {"goal", Text},
                                                      {"stage", Text},       {"problem", Text},
                                                      {"constraints", Text}, {"nextAction", Text}};

// The record a save was based on: its five texts in document order.
Result<storage::ProjectDirection> expected_direction(Json const& array) {
    // Both kinds of refusal give the same text, which names the argument "expected" and the shape
    // it needs.
    auto const refused = [] {
        return Error{invalid_argument_text("save_project_direction", "expected",
                                           "five texts: goal, stage, problem, constraints, next action")};
    };
    // The array needs exactly five items; four or six are refused, and so is any item that is not
    // a string.
    if (array.size() != 5)
        return refused();
    for (auto const& item : array)
        if (!item.is_string())
            return refused();
    // The positions map in order onto the ProjectDirection members, so index 0 is the goal and
    // index 4 is the next action.
    return storage::ProjectDirection{array[0].get<std::string>(), array[1].get<std::string>(),
                                     array[2].get<std::string>(), array[3].get<std::string>(),
                                     array[4].get<std::string>()};
}

// The save the page makes: refused with a clear text when the document changed since the page read it.
Result<void> save_project_direction(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const direction = TRY(direction_arguments(args));
    // A malformed "expected" array is refused before the filesystem is touched.
    auto const expected = TRY(expected_direction(TRY(args.array("expected"))));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    TRY(vorrel.scope.inside(storage::direction_document_path(vorrel.path)));
    TRY(check_direction_documents(vorrel));
    // storage compares the stored document with expected and refuses the save when they differ.
    TRY(storage::save_direction_if_unchanged(vorrel.path, direction, expected));
    out.null();
    return {};
}
constexpr ArgumentSpec save_project_direction_arguments[] = {{"path", Text},
                                                             {"goal", Text},
                                                             {"stage", Text},
                                                             {"problem", Text},
                                                             {"constraints", Text},
                                                             {"nextAction", Text},
                                                             {"expected", ArgumentType::Array}};

Result<void> read_project_direction(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    // Both direction documents are checked before storage reads the direction.
    TRY(check_direction_documents(vorrel));
    write(out, TRY(storage::read_project_direction(vorrel.path)));
    return {};
}

Result<void> start_here_exists(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    // The answer is a plain boolean, and only the path check can refuse the call.
    out.boolean(storage::start_here_exists(vorrel.path));
    return {};
}

constexpr ArgumentSpec vorrel_path[] = {{"path", Text}};

// The two saves are marked Access::Write and the two reads Access::Read; no command here needs a
// window.
Command const commands[] = {
    {"save_start_here",
     save_start_here_arguments,
     Access::Write,
     Window::None,
     {AnswerType::Null},
     save_start_here},
    {"save_project_direction",
     save_project_direction_arguments,
     Access::Write,
     Window::None,
     {AnswerType::Null},
     save_project_direction},
    {"read_project_direction",
     vorrel_path,
     Access::Read,
     Window::None,
     {AnswerType::Record, &direction_record},
     read_project_direction},
    {"start_here_exists", vorrel_path, Access::Read, Window::None, {AnswerType::Boolean}, start_here_exists},
};

} // namespace

std::span<Command const> direction_commands() {
    return commands;
}

} // namespace vorrel::commands
