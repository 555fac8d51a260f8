#include "commands/command_table.hpp"
#include "commands/json_records.hpp"
#include "storage/workspace.hpp"

namespace vorrel::commands {

void add_vorrel_commands(CommandTable& table) {
    table.add("create_vorrel", [](platform::Services& services, Arguments const& args) -> Result<Json> {
        auto const name = TRY(args.text("name"));
        auto const kind = TRY(args.text("kind"));
        return to_json(TRY(storage::create_vorrel(services.environment, name, kind)));
    });
    table.add("list_vorrels", [](platform::Services& services, Arguments const&) -> Result<Json> {
        Json out = Json::array();
        for (auto const& vorrel : TRY(storage::list_vorrels(services.environment)))
            out.push_back(to_json(vorrel));
        return out;
    });
}

} // namespace vorrel::commands
