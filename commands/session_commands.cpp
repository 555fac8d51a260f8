#include "commands/command_table.hpp"
#include "commands/path_arguments.hpp"
#include "commands/session_json.hpp"
#include "platform/fs.hpp"
#include "storage/media_metadata.hpp"
#include "storage/session_store.hpp"

namespace vorrel::commands {

void add_session_commands(CommandTable& table) {
    table.add("create_session", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        storage::NewSession session;
        session.title = TRY(args.text("title"));
        session.session_type = TRY(args.text("sessionType"));
        session.fields = TRY(session_fields_from_json(TRY(args.array("fields")), "create_session", "fields"));
        session.media = TRY(media_attachments_from_json(TRY(args.array("media")), "create_session", "media"));
        auto const vorrel = TRY(checked_vorrel_path(services, path));
        TRY(vorrel.scope.inside(vorrel.path / "sessions"));
        // Each attachment's metadata file is written beside it, so both must lie in this vorrel's media.
        for (auto const& media : session.media) {
            TRY(vorrel.scope.attachment(vorrel.path, media.path));
            TRY(vorrel.scope.attachment(vorrel.path, platform::utf8_of(storage::media_metadata_path(
                                                         platform::path_from_utf8(media.path)))));
        }
        return Json(TRY(storage::create_session(services.clock, vorrel.path, session)));
    });
    table.add("list_sessions", [](platform::Services& services, Arguments const& args) -> Result<JsonText> {
        auto const path = TRY(args.path("path"));
        auto const vorrel = TRY(checked_vorrel_path(services, path));
        TRY(vorrel.scope.inside(vorrel.path / "sessions"));
        return JsonText{TRY(listing_json_text(vorrel.path))};
    });
    table.add("read_session_file", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        auto const scope = TRY(workspace_scope(services));
        auto const real = TRY(scope.session_document(path, storage::SessionUse::Read));
        return Json(TRY(storage::read_session_file(scope.real_root(), real)));
    });
    table.add("save_session_file", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        auto const content = TRY(args.text("content"));
        auto const scope = TRY(workspace_scope(services));
        auto const real = TRY(scope.session_document(path, storage::SessionUse::Write));
        TRY(storage::save_session_file(scope.real_root(), real, content));
        return Json(nullptr);
    });
    table.add("delete_session_file", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        TRY(TRY(workspace_scope(services)).session_document(path, storage::SessionUse::Delete));
        TRY(storage::delete_session_file(platform::path_from_utf8(path)));
        return Json(nullptr);
    });
}

} // namespace vorrel::commands
