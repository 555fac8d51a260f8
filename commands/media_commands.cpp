/*
 * Commands over a vorrel's media folder: copying picked files into a category, listing every file,
 * summarizing each category, and deleting one file. Each handler checks its path against the
 * workspace scope before it calls storage. The listings stream each record into the AnswerWriter
 * inside one array, using the write overloads from records.cpp.
 */
#include "commands/command_table.hpp"
#include "commands/path_arguments.hpp"
#include "commands/records.hpp"
#include "platform/fs.hpp"
#include "storage/media_store.hpp"

namespace vorrel::commands {

namespace {

constexpr auto Text = ArgumentType::Text;

Result<void> select_and_copy_media(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const category = TRY(args.text("category"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    // The category folder may already be there, and a link out of the workspace.
    TRY(vorrel.scope.inside(vorrel.path / "media" / storage::media_category_slug(category)));
    // storage receives all of services and not only the path; the table marks this command
    // Window::Needed.
    auto const copied = TRY(storage::select_and_copy_media(services, vorrel.path, category));
    out.begin_array();
    for (auto const& media : copied)
        write(out, media);
    out.end_array();
    return {};
}
constexpr ArgumentSpec select_and_copy_media_arguments[] = {{"path", Text}, {"category", Text}};

Result<void> list_media(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    TRY(vorrel.scope.inside(vorrel.path / "media"));
    auto const entries = TRY(storage::list_media(vorrel.path));
    // The reserve is an estimate: 2 bytes for the brackets, plus 128 for each entry's keys,
    // punctuation and timestamp, plus its text lengths. Two entries with 40 bytes of text each
    // reserve 2 + 2 × (128 + 40) = 338. Escaped text can exceed the estimate, since the reserve is
    // only a hint.
    std::size_t size = 2;
    for (auto const& e : entries)
        size += 128 + e.file_name.size() + e.path.size() + e.category.size() + e.media_type.size() +
                e.display_name.size() + e.caption.size();
    out.reserve(size);
    out.begin_array();
    for (auto const& entry : entries)
        write(out, entry);
    out.end_array();
    return {};
}

// The dashboard's gallery cards draw the first three files of each category and its count.
constexpr std::size_t summarized_per_category = 3;

Result<void> summarize_media(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    TRY(vorrel.scope.inside(vorrel.path / "media"));
    out.begin_array();
    // storage keeps up to summarized_per_category files of each category and adds each category's
    // count.
    for (auto const& entry : TRY(storage::summarize_media(vorrel.path, summarized_per_category)))
        write(out, entry);
    out.end_array();
    return {};
}

Result<void> delete_media_file(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    // The argument is the media file itself and not a vorrel folder, so the scope checks it as a
    // media file. The outer TRY refuses when the workspace scope cannot be built, and the inner
    // one when the path is outside it.
    TRY(TRY(workspace_scope(services)).media_file(path));
    // The UTF-8 path is converted to a filesystem path only after it has passed the check.
    TRY(storage::delete_media_file(platform::path_from_utf8(path)));
    out.null();
    return {};
}

constexpr ArgumentSpec path_only[] = {{"path", Text}};

// select_and_copy_media is the only command here marked Window::Needed.
Command const commands[] = {
    {"select_and_copy_media",
     select_and_copy_media_arguments,
     Access::Write,
     Window::Needed,
     {AnswerType::Records, &media_attachment_record},
     select_and_copy_media},
    {"list_media",
     path_only,
     Access::Read,
     Window::None,
     {AnswerType::Records, &media_entry_record},
     list_media},
    {"summarize_media",
     path_only,
     Access::Read,
     Window::None,
     {AnswerType::Records, &media_summary_record},
     summarize_media},
    {"delete_media_file", path_only, Access::Write, Window::None, {AnswerType::Null}, delete_media_file},
};

} // namespace

std::span<Command const> media_commands() {
    return commands;
}

} // namespace vorrel::commands
