#include "commands/command_table.hpp"
#include "commands/media_json.hpp"
#include "commands/path_arguments.hpp"
#include "platform/fs.hpp"
#include "storage/media_store.hpp"

namespace vorrel::commands {

void add_media_commands(CommandTable& table) {
    table.add(
        "select_and_copy_media", [](platform::Services& services, Arguments const& args) -> Result<Json> {
            auto const path = TRY(args.path("path"));
            auto const category = TRY(args.text("category"));
            auto const vorrel = TRY(checked_vorrel_path(services, path));
            // The category folder may already be there, and a link out of the workspace.
            TRY(vorrel.scope.inside(vorrel.path / "media" / storage::media_category_slug(category)));
            Json out = Json::array();
            for (auto const& media : TRY(storage::select_and_copy_media(services, vorrel.path, category)))
                out.push_back(to_json(media));
            return out;
        });
    table.add("list_media", [](platform::Services& services, Arguments const& args) -> Result<JsonText> {
        auto const path = TRY(args.path("path"));
        auto const vorrel = TRY(checked_vorrel_path(services, path));
        TRY(vorrel.scope.inside(vorrel.path / "media"));
        return JsonText{to_json_text(TRY(storage::list_media(vorrel.path)))};
    });
    table.add("delete_media_file", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const path = TRY(args.path("path"));
        TRY(TRY(workspace_scope(services)).media_file(path));
        TRY(storage::delete_media_file(platform::path_from_utf8(path)));
        return Json(nullptr);
    });
}

} // namespace vorrel::commands
