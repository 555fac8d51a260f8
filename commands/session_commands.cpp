/*
 * Session commands come in two kinds. Those acting on a whole vorrel (create, list, summarize,
 * find citing sessions) first check the vorrel path and then require its sessions folder to lie
 * inside the workspace scope. Those acting on one document (read, save, delete) skip the vorrel
 * check and ask the workspace scope to accept the document for the intended use. The table at the
 * end gives each handler its arguments, access, answer shape and record encoder.
 */
#include "commands/command_table.hpp"
#include "commands/path_arguments.hpp"
#include "commands/records.hpp"
#include "platform/fs.hpp"
#include "storage/media_metadata.hpp"
#include "storage/session_store.hpp"

namespace vorrel::commands {

namespace {

constexpr auto Text = ArgumentType::Text;
constexpr auto Array = ArgumentType::Array;

// Every argument is parsed and converted before any path is checked, and every path is checked
// before the store writes anything.
Result<void> create_session(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    storage::NewSession session;
    session.title = TRY(args.text("title"));
    session.session_type = TRY(args.text("sessionType"));
    // An element that is not an object with text "label" and "value" members refuses the call with
    // a text naming create_session and fields.
    session.fields = TRY(session_fields_from_json(TRY(args.array("fields")), "create_session", "fields"));
    // Besides the object and member checks, an attachment path holding a NUL character refuses the
    // call.
    session.media = TRY(media_attachments_from_json(TRY(args.array("media")), "create_session", "media"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    TRY(vorrel.scope.inside(vorrel.path / "sessions"));
    // Each attachment's metadata file is written beside it, so both must lie in this vorrel's media.
    for (auto const& media : session.media) {
        TRY(vorrel.scope.attachment(vorrel.path, media.path));
        // The metadata path is derived from the attachment path and converted back to UTF-8 text,
        // so it passes the same media check.
        TRY(vorrel.scope.attachment(vorrel.path, platform::utf8_of(storage::media_metadata_path(
                                                     platform::path_from_utf8(media.path)))));
    }
    out.text(TRY(storage::create_session(services.clock, vorrel.path, session)));
    return {};
}
// The two array arguments also carry the record that describes their elements.
constexpr ArgumentSpec create_session_arguments[] = {{"path", Text},
                                                     {"title", Text},
                                                     {"sessionType", Text},
                                                     {"fields", Array, &session_field_record},
                                                     {"media", Array, &media_attachment_record}};

// Written as the documents are visited: no entry is kept.
Result<void> list_sessions(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    TRY(vorrel.scope.inside(vorrel.path / "sessions"));
    struct Writer final : storage::SessionEntryVisitor {
        AnswerWriter& out;
        explicit Writer(AnswerWriter& writer) : out(writer) {}
        // The texts and each record's keys and punctuation, with a little room for escapes: one buffer of
        // about the answer's size, so a listing of any size is written without growing it.
        void count(std::size_t entries, std::size_t text_bytes) override {
            // For 10 entries with 2000 text bytes this reserves 2 + 960 + 2000 + 125 = 3087 bytes.
            out.reserve(2 + entries * 96 + text_bytes + text_bytes / 16);
        }
        void entry(storage::SessionListView const& entry) override { write(out, entry); }
    } writer(out);
    // Listed before the array is opened, so a failed listing returns its error with nothing
    // written.
    auto const documents = TRY(storage::SessionDocuments::list(vorrel.path));
    out.begin_array();
    documents.visit_entries(writer);
    out.end_array();
    return {};
}

// One record per session type text with its count and newest session: what the dashboard draws, without
// every entry.
Result<void> summarize_sessions(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    TRY(vorrel.scope.inside(vorrel.path / "sessions"));
    out.begin_array();
    for (auto const& summary : TRY(storage::summarize_sessions(vorrel.path)))
        write(out, summary);
    out.end_array();
    return {};
}

// The sessions whose documents cite a media file, so the page can say how many before the file is deleted.
Result<void> list_sessions_citing_media(platform::Services& services, Arguments const& args,
                                        AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const media = TRY(args.text("media"));
    auto const vorrel = TRY(checked_vorrel_path(services, path));
    TRY(vorrel.scope.inside(vorrel.path / "sessions"));
    out.begin_array();
    for (auto const& entry : TRY(storage::sessions_citing_media(vorrel.path, media)))
        write(out, storage::SessionListView::of(entry));
    out.end_array();
    return {};
}
constexpr ArgumentSpec list_sessions_citing_media_arguments[] = {{"path", Text}, {"media", Text}};

// The path is checked only against the workspace scope, and the document is read through the
// resolved real path under the real root.
Result<void> read_session_file(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const scope = TRY(workspace_scope(services));
    auto const real = TRY(scope.session_document(path, storage::SessionUse::Read));
    out.text(TRY(storage::read_session_file(scope.real_root(), real)));
    return {};
}

Result<void> save_session_file(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    auto const content = TRY(args.text("content"));
    auto const scope = TRY(workspace_scope(services));
    // Asked for Write use, and the save goes to the resolved real path, not to the text given.
    auto const real = TRY(scope.session_document(path, storage::SessionUse::Write));
    TRY(storage::save_session_file(scope.real_root(), real, content));
    out.null();
    return {};
}
constexpr ArgumentSpec save_session_file_arguments[] = {{"path", Text}, {"content", Text}};

Result<void> delete_session_file(platform::Services& services, Arguments const& args, AnswerWriter& out) {
    auto const path = TRY(args.path("path"));
    // The scope's answer is discarded; the call goes on only if the path is accepted for deletion.
    TRY(TRY(workspace_scope(services)).session_document(path, storage::SessionUse::Delete));
    TRY(storage::delete_session_file(platform::path_from_utf8(path)));
    out.null();
    return {};
}

// Shared by list_sessions, summarize_sessions, read_session_file and delete_session_file.
constexpr ArgumentSpec path_only[] = {{"path", Text}};

// Only create_session, save_session_file and delete_session_file are marked Write.
Command const commands[] = {
    {"create_session",
     create_session_arguments,
     Access::Write,
     Window::None,
     {AnswerType::Text},
     create_session},
    {"list_sessions",
     path_only,
     Access::Read,
     Window::None,
     {AnswerType::Records, &session_entry_record},
     list_sessions},
    {"summarize_sessions",
     path_only,
     Access::Read,
     Window::None,
     {AnswerType::Records, &session_summary_record},
     summarize_sessions},
    {"list_sessions_citing_media",
     list_sessions_citing_media_arguments,
     Access::Read,
     Window::None,
     {AnswerType::Records, &session_entry_record},
     list_sessions_citing_media},
    {"read_session_file", path_only, Access::Read, Window::None, {AnswerType::Text}, read_session_file},
    {"save_session_file",
     save_session_file_arguments,
     Access::Write,
     Window::None,
     {AnswerType::Null},
     save_session_file},
    {"delete_session_file", path_only, Access::Write, Window::None, {AnswerType::Null}, delete_session_file},
};

} // namespace

std::span<Command const> session_commands() {
    return commands;
}

} // namespace vorrel::commands
