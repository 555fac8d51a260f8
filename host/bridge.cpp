/*
 * Routes a page's calls by name. A shell operation runs at once on this thread after a grant check
 * and argument decoding. A command from the command table goes to the reader or writer lane and
 * answers later through answered. An answer larger than the host's streamed_from is put in the
 * answer store, and only its address is emitted. The bridge also keeps one folder watch per
 * window, on the workspace or on one vorrel, and reports to the watcher when its own writes start
 * and end.
 */
#include "host/bridge.hpp"

#include "commands/command_table.hpp"
#include "host/answers.hpp"
#include "host/calls.hpp"
#include "host/config.hpp"
#include "host/file_picker.hpp"
#include "host/live_watch.hpp"
#include "storage/json_read.hpp"
#include "storage/workspace_scope.hpp"

#include <algorithm>
#include <map>

namespace vorrel::host {

using commands::Json;

namespace {

// The door into the command table, in one place: where a command runs, and the call itself. Whether a
// command writes, and so waits for the writer thread, is what the table declares of it; a command it
// declares nothing of is taken as writing.
struct CommandCall {
    Lane lane;
    std::function<commands::CallAnswer(platform::Services&)> run;
};

// An unknown name gives nullopt. A known command goes to the Reader lane only when its signature
// says Access::Read, so a missing signature lands on the Writer lane. The name and the arguments
// are moved into the closure, which runs later on that lane.
std::optional<CommandCall> command_call(std::string name, std::string arguments) {
    if (!commands::command_table().contains(name))
        return std::nullopt;
    auto const* signature = commands::find_signature(name);
    bool const reads = signature && signature->access == commands::Access::Read;
    return CommandCall{
        .lane = reads ? Lane::Reader : Lane::Writer,
        .run = [name = std::move(name), arguments = std::move(arguments)](platform::Services& services) {
            return commands::call_answer(services, name, arguments);
        }};
}

// A shell operation's arguments, decoded by its record.
struct ShellArguments {
    std::map<std::string_view, std::string> texts;
    std::map<std::string_view, double> numbers;
};

// Text arguments go through commands::Arguments, so a bad one gets the command-style error; an
// absent optional text is skipped. Numbers are read straight from the object.
Result<ShellArguments> decode(ShellOperation const& operation, Json const& object) {
    commands::Arguments const args(object, operation.name);
    ShellArguments out;
    for (auto const& argument : operation.arguments) {
        bool const optional = argument.presence == Presence::Optional;
        auto const found = object.find(std::string(argument.key));
        if (argument.type == ShellArgumentType::Text) {
            if (optional && found == object.end())
                continue;
            out.texts[argument.key] = TRY(args.text(argument.key));
            continue;
        }
        // An optional size that is not a number keeps its default, as a window request always has.
        if (found != object.end() && found->is_number())
            out.numbers[argument.key] = found->get<double>();
        else if (!optional)
            return Error{commands::invalid_argument_text(operation.name, argument.key, "expected a number")};
    }
    return out;
}

// Only a path starting with "/" is accepted. Each size is clamped to between its low value and
// 10000, then truncated to int: a width of 50.7 becomes 200, 12345 becomes 10000, and an absent
// width falls back to 800. at() requires url, label and title among the decoded texts.
Result<Json> create_window(WindowOpener& windows, ShellArguments const& args) {
    auto const& url = args.texts.at("url");
    if (!url.starts_with("/"))
        return Error{"A window can only show the app's own page."};
    auto size = [&](std::string_view key, double low, int fallback) {
        auto const found = args.numbers.find(key);
        return found == args.numbers.end() ? fallback
                                           : static_cast<int>(std::clamp(found->second, low, 10000.0));
    };
    windows.open_window(
        WindowRequest{
            .label = QString::fromStdString(args.texts.at("label")),
            .title = QString::fromStdString(args.texts.at("title")),
            .address = QString::fromStdString(url),
            .width = size("width", 200.0, 800),
            .height = size("height", 150.0, 600),
        },
        true);
    return Json(nullptr);
}

// The checks run in order: the grant for this window's label, then one JSON object, then decoding
// by the record. Each failure returns an error envelope. Only create_window_operation is carried
// out; any other known operation answers not found.
std::string shell_call(WindowOpener& windows, std::string const& label, ShellOperation const& operation,
                       std::string const& arguments) {
    std::string const name(operation.name);
    if (!is_granted(label, name))
        return commands::error_envelope(refused_operation_text(label, name));
    Json const parsed = storage::parse_outside_json<Json>(arguments);
    if (parsed.is_discarded() || !parsed.is_object())
        return commands::error_envelope("invalid args for command `" + name +
                                        "`: the arguments must be one JSON object");
    auto const args = decode(operation, parsed);
    if (!args)
        return commands::error_envelope(args.error());
    if (name == create_window_operation) {
        auto const created = create_window(windows, *args);
        return created ? std::string(R"({"ok":true,"value":null})")
                       : commands::error_envelope(created.error());
    }
    return commands::error_envelope(commands::not_found_text(name));
}

} // namespace

Bridge::Bridge(BridgeHost& host, QString window_label, QWidget* window, QObject* parent)
    : QObject(parent), m_host(host), m_label(std::move(window_label)), m_window(window) {}

// Releases the answers this page never fetched and its folder watch, so that neither still refers
// to this bridge.
Bridge::~Bridge() {
    m_host.answers.drop(this);
    if (m_host.live)
        m_host.live->unwatch(this);
}

// Each call first drops the previous watch. An empty path watches the workspace root. Any other
// path must resolve to an existing vorrel folder; if it does not, nothing is watched.
void Bridge::watch(QString const& path) {
    if (!m_host.live)
        return;
    m_host.live->unwatch(this);
    auto const scope = storage::WorkspaceScope::of(m_host.services.environment);
    if (!scope)
        return;
    std::filesystem::path folder = scope->real_root();
    auto what = WatchedFolder::Workspace;
    if (!path.isEmpty()) {
        auto const vorrel = scope->vorrel_folder(path.toStdString());
        std::error_code error;
        if (!vorrel || !std::filesystem::is_directory(*vorrel, error))
            return;
        folder = *vorrel;
        what = WatchedFolder::Vorrel;
    }
    m_host.live->watch(this, folder, what, [this](ChangeKinds kinds) {
        QStringList names;
        for (auto const& name : change_kind_names(kinds))
            names.push_back(QString::fromStdString(name));
        emit changed(names);
    });
}

void Bridge::unwatch() {
    if (m_host.live)
        m_host.live->unwatch(this);
}

// A shell operation is answered before this returns. A command is answered from the lane's
// completion, so the call id is all that ties the answer to this call.
void Bridge::call(int id, QString const& name_text, QString const& arguments_json) {
    std::string name = name_text.toStdString();
    std::string arguments = arguments_json.toStdString();
    if (is_shell_operation(name)) {
        auto const* operation = find_shell_operation(name);
        if (!operation) {
            // Nothing the shell does not know is granted to anyone.
            answer(id, commands::error_envelope(refused_operation_text(m_label.toStdString(), name)));
            return;
        }
        answer(id, shell_call(m_host.windows, m_label.toStdString(), *operation, arguments));
        return;
    }
    auto command = command_call(name, std::move(arguments));
    if (!command) {
        answer(id, commands::error_envelope(commands::not_found_text(name)));
        return;
    }
    // Set on the lane before its answer is posted to this thread, so read after it.
    auto bare = std::make_shared<bool>(false);
    // The work holds the host's services and lanes and the window by pointer. It hands back the
    // text, and it records through the shared flag whether that text is bare.
    auto work = [services = &m_host.services, lanes = &m_host.lanes, owner = m_window,
                 run = std::move(command->run), bare] {
        // The command's own services, with a file dialog owned by the calling window.
        WindowFilePicker picker(*lanes, owner);
        platform::Services call_services{services->environment, services->clock, services->processes, picker,
                                         services->changes};
        auto answer = run(call_services);
        *bare = answer.bare;
        return std::move(answer.text);
    };
    // What a write of this window changes on disk is its own doing, not news to tell it.
    bool const writes = command->lane == Lane::Writer && m_host.live;
    // The write is bracketed only for Writer-lane commands with a watcher; the same writes flag
    // decides whether write_ended is called in the completion.
    if (writes)
        m_host.live->write_started(this);
    // The completion ends the write bracket first, then chooses between bare text and an envelope
    // by the flag the work set.
    m_host.lanes.submit(command->lane, std::move(work), this, [this, id, bare, writes](std::string text) {
        if (writes)
            m_host.live->write_ended(this);
        if (*bare)
            answer_text(id, std::move(text));
        else
            answer(id, std::move(text));
    });
}

// Above streamed_from bytes, answered carries an empty text and the address; otherwise it carries
// the text and an empty address. With a threshold of 1000, a 1001-byte envelope goes by address
// and a 1000-byte one goes inline.
void Bridge::answer(int id, std::string envelope) {
    if (envelope.size() > m_host.streamed_from) {
        QString const address = m_host.answers.put(this, std::move(envelope), AnswerStore::Kind::Envelope);
        emit answered(id, QString(), address);
        return;
    }
    emit answered(id, QString::fromStdString(envelope), QString());
}

// Large bare text is stored as BareText, so it is served as plain text. Small text is wrapped into
// an envelope and passed to answer, which compares the wrapped size with the threshold again.
void Bridge::answer_text(int id, std::string text) {
    if (text.size() > m_host.streamed_from) {
        QString const address = m_host.answers.put(this, std::move(text), AnswerStore::Kind::BareText);
        emit answered(id, QString(), address);
        return;
    }
    answer(id, commands::text_envelope(text));
}

} // namespace vorrel::host
