#include "host/bridge.hpp"

#include "commands/command_table.hpp"
#include "host/config.hpp"
#include "host/shell.hpp"
#include "storage/json_read.hpp"

#include <algorithm>

namespace vorrel::host {

using commands::Json;

Bridge::Bridge(Shell& shell, QString window_label, QObject* parent)
    : QObject(parent), m_shell(shell), m_label(std::move(window_label)) {}

namespace {

Result<Json> create_window(Shell& shell, std::string_view name, Json const& arguments) {
    commands::Arguments const args(arguments, name);
    auto const label = TRY(args.text("label"));
    auto const title = TRY(args.text("title"));
    auto const url = TRY(args.text("url"));
    auto const* width =
        arguments.contains("width") && arguments["width"].is_number() ? &arguments["width"] : nullptr;
    auto const* height =
        arguments.contains("height") && arguments["height"].is_number() ? &arguments["height"] : nullptr;
    if (!url.starts_with("/"))
        return Error{"A window can only show the app's own page."};
    WindowRequest const request{
        .label = QString::fromStdString(label),
        .title = QString::fromStdString(title),
        .address = QString::fromStdString(url),
        .width = width ? static_cast<int>(std::clamp(width->get<double>(), 200.0, 10000.0)) : 800,
        .height = height ? static_cast<int>(std::clamp(height->get<double>(), 150.0, 10000.0)) : 600,
    };
    shell.open_window(request, true);
    return Json(nullptr);
}

// The envelope of one call: a shell operation's own answer, or the command table's, written as text.
std::string run(Shell& shell, std::string const& label, std::string const& name,
                std::string const& arguments) {
    if (is_shell_operation(name)) {
        if (!is_granted(label, name))
            return commands::envelope(Result<Json>{Error{refused_operation_text(label, name)}});
        Json const parsed = storage::parse_outside_json<Json>(arguments);
        if (parsed.is_discarded() || !parsed.is_object())
            return commands::envelope(Result<Json>{
                Error{"invalid args for command `" + name + "`: the arguments must be one JSON object"}});
        if (name == create_window_operation)
            return commands::envelope(create_window(shell, name, parsed));
        return commands::envelope(Result<Json>{Error{commands::not_found_text(name)}});
    }
    auto answer = commands::command_table().call_text(shell.services(), name, arguments);
    if (!answer)
        return commands::envelope(Result<Json>{Error{commands::not_found_text(name)}});
    return commands::envelope(std::move(*answer));
}

} // namespace

QString Bridge::call(QString const& name, QString const& arguments_json) {
    return QString::fromStdString(
        run(m_shell, m_label.toStdString(), name.toStdString(), arguments_json.toStdString()));
}

} // namespace vorrel::host
