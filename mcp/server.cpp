/*
 * Turns each line of input into at most one JSON-RPC reply for a Model Context Protocol client.
 * serve reads lines with a length bound and passes each to Server::handle. handle checks the
 * envelope, answers initialize and ping itself, and hands tools and resources to the functions of
 * mcp/tools. The revision agreed at initialize is kept in the Server and decides which fields
 * tools/list and tools/call return, so one Server serves one client's whole conversation.
 */
#include "mcp/server.hpp"

#include "mcp/tools.hpp"
#include "platform/text.hpp"
#include "storage/json_read.hpp"

#include <array>
#include <istream>
#include <ostream>

namespace vorrel::mcp {

namespace {

// JSON-RPC's error codes.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int internal_error = -32603;
// Outside JSON-RPC's own codes, in the range it leaves to servers; resources/read uses it for an
// address that names nothing.
constexpr int resource_not_found = -32002;

// Any of these asked for at initialize is agreed as it stands; anything else falls back to the
// first, the latest.
constexpr std::array<std::string_view, 4> supported_revisions = {latest_revision, "2025-06-18", "2025-03-26",
                                                                 "2024-11-05"};

constexpr std::string_view instructions =
    "Vorrels are the user's engineering projects (a robot arm, a bench power supply). Each has a direction "
    "(goal, stage, problem, constraints and an action board whose blocked column says what is stuck), "
    "dated work sessions and a context pack summarising it all. Start with list_vorrels, then get_direction "
    "for where a project stands; list_sessions and read_session for the history; get_context_pack with "
    "max_tokens for everything at once within a budget.";

std::string reply(Json const& id, Json result) {
    // Built member by member: a list of members would copy the result, which can be megabytes.
    Json message = Json::object();
    message["jsonrpc"] = "2.0";
    message["id"] = id;
    message["result"] = std::move(result);
    // An indent of -1 writes no line breaks, and escaped strings hold none, so the reply stays one
    // line of the stream; invalid UTF-8 in a string is replaced rather than thrown on.
    return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string error_reply(Json const& id, int code, std::string_view text) {
    Json message = {
        {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text::one_line(text)}}}};
    return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool is_notification_method(std::string_view method) {
    return method.starts_with("notifications/");
}

} // namespace

Server::Server(platform::Services& services, Options options)
    : m_services(services), m_options(options), m_revision(latest_revision) {}

std::string Server::too_long_reply() const {
    return error_reply(nullptr, parse_error,
                       "Parse error: the message is longer than " +
                           std::to_string(m_options.max_message_bytes) + " bytes and was skipped.");
}

std::optional<std::string> Server::handle(std::string_view line) {
    // Checked before parsing, so an oversized line costs no parse; serve sends the same reply
    // itself for lines it did not keep whole.
    if (line.size() > m_options.max_message_bytes)
        return too_long_reply();
    // The parser stops at a NUL byte, which valid JSON holds only escaped.
    Json const message = line.find('\0') != std::string_view::npos ? Json(Json::value_t::discarded)
                                                                   : storage::parse_outside_json<Json>(line);
    // A discarded value stands for a failed parse here, both from the NUL test above and from
    // parse_outside_json.
    if (message.is_discarded())
        return error_reply(nullptr, parse_error, "Parse error: the line is not JSON (or nests too deeply).");
    if (!message.is_object())
        return error_reply(nullptr, invalid_request,
                           "Invalid request: a message is one JSON object (batches are not supported).");

    auto const id_at = message.find("id");
    // has_id records that the member is present, apart from its value: an id of another type (a
    // float, an object, null) becomes null below and is refused once the method is known to be
    // valid.
    bool const has_id = id_at != message.end();
    // An id the reply could not carry back is answered with none.
    Json const id =
        has_id && (id_at->is_string() || id_at->is_number_integer() || id_at->is_number_unsigned())
            ? *id_at
            : Json(nullptr);
    // These checks come before the test for a missing id, so a message without an id that fails
    // them is still answered, with a null id.
    auto const version = message.find("jsonrpc");
    if (version == message.end() || *version != "2.0")
        return error_reply(id, invalid_request, "Invalid request: \"jsonrpc\" must be \"2.0\".");
    auto const method_at = message.find("method");
    if (method_at == message.end()) {
        // A reply to a request of ours; this server sends none, so there is nothing to do.
        if (has_id && (message.contains("result") || message.contains("error")))
            return std::nullopt;
        return error_reply(id, invalid_request, "Invalid request: \"method\" is missing.");
    }
    if (!method_at->is_string())
        return error_reply(id, invalid_request, "Invalid request: \"method\" must be a string.");
    std::string const method = method_at->get<std::string>();
    // Example: {"jsonrpc":"2.0","id":1.5,"method":"ping"} has an id, but a float one, so it is
    // refused with a null id instead of being taken for a notification.
    if (has_id && id.is_null())
        return error_reply(nullptr, invalid_request,
                           "Invalid request: \"id\" must be a string or an integer.");
    if (!has_id) {
        // Notifications are never answered, whatever they say.
        return std::nullopt;
    }
    if (is_notification_method(method))
        return error_reply(id, invalid_request,
                           "Invalid request: " + method + " is a notification and takes no id.");

    auto const params_at = message.find("params");
    if (params_at != message.end() && !params_at->is_object())
        return error_reply(id, invalid_params, "Invalid params: \"params\" must be an object.");
    Json const params = params_at != message.end() ? *params_at : Json::object();
    // Gives nothing both for an absent key and for a value that is not a string; a caller that
    // must tell the two apart also checks params.contains.
    auto const text_param = [&params](char const* key) -> std::optional<std::string> {
        auto const at = params.find(key);
        if (at == params.end() || !at->is_string())
            return std::nullopt;
        return at->get<std::string>();
    };

    // Anything thrown below becomes an internal error carrying the request's id, including a
    // command answer that fails to parse as JSON. One bad request therefore never ends the loop in
    // serve.
    try {
        if (method == "initialize") {
            auto const asked = text_param("protocolVersion");
            if (!asked)
                return error_reply(id, invalid_params,
                                   "Invalid params: \"protocolVersion\" must be a string.");
            // Reset first, so a later initialize asking an unknown revision does not keep the
            // earlier one. Example: asking "2025-03-26" agrees that; asking "2023-01-01" agrees
            // latest_revision.
            m_revision = std::string(latest_revision);
            for (auto const revision : supported_revisions)
                if (revision == *asked)
                    m_revision = *asked;
            Json capabilities = {{"tools", {{"listChanged", false}}},
                                 {"resources", {{"subscribe", false}, {"listChanged", false}}}};
            return reply(id, {{"protocolVersion", m_revision},
                              {"capabilities", std::move(capabilities)},
                              {"serverInfo", {{"name", "vorrel"}, {"version", VORREL_VERSION}}},
                              {"instructions", instructions}});
        }
        if (method == "ping")
            return reply(id, Json::object());
        // Write tools are listed only with allow_write; the agreed revision decides whether
        // titles, output schemas and annotations appear.
        if (method == "tools/list")
            return reply(id, {{"tools", tool_records(m_options.allow_write, revision_features(m_revision))}});
        if (method == "tools/call") {
            auto const name = text_param("name");
            if (!name)
                return error_reply(id, invalid_params, "Invalid params: \"name\" must be the tool's name.");
            auto const arguments = params.find("arguments");
            if (arguments != params.end() && !arguments->is_object())
                return error_reply(id, invalid_params, "Invalid params: \"arguments\" must be an object.");
            auto result = call_tool(m_services, m_options.allow_write, *name,
                                    arguments != params.end() ? *arguments : Json::object(),
                                    revision_features(m_revision));
            // call_tool gives nothing only when no tool of that name is offered, which covers
            // write tools without allow_write. A failing tool comes back instead as a result with
            // isError set.
            if (!result)
                return error_reply(id, invalid_params, "Unknown tool: " + *name + ".");
            return reply(id, std::move(*result));
        }
        if (method == "resources/list") {
            auto const cursor = text_param("cursor");
            if (params.contains("cursor") && !cursor)
                return error_reply(id, invalid_params, "Invalid params: \"cursor\" must be a string.");
            auto page = resource_list(m_services, cursor.value_or(""));
            if (!page)
                return error_reply(id, invalid_params, page.error());
            return reply(id, std::move(*page));
        }
        if (method == "resources/templates/list")
            return reply(id, {{"resourceTemplates", resource_templates()}});
        if (method == "resources/read") {
            auto const uri = text_param("uri");
            if (!uri)
                return error_reply(id, invalid_params, "Invalid params: \"uri\" must be a string.");
            // read_resource sets not_found to choose between the resource-not-found code and an
            // internal error.
            bool not_found = false;
            auto contents = read_resource(m_services, *uri, not_found);
            if (!contents)
                return error_reply(id, not_found ? resource_not_found : internal_error, contents.error());
            return reply(id, std::move(*contents));
        }
        return error_reply(id, method_not_found, "Method not found: " + method + ".");
    } catch (std::bad_alloc const&) {
        return error_reply(id, internal_error, "Not enough memory to answer the request.");
    } catch (std::exception const& failure) {
        return error_reply(id, internal_error, failure.what());
    }
}

void serve(Server& server, std::istream& in, std::ostream& out) {
    std::string line;
    std::size_t const limit = server.options().max_message_bytes;
    // Reads through the stream buffer one byte at a time, so no line is ever held longer than the
    // limit plus one byte.
    std::streambuf& source = *in.rdbuf();
    for (;;) {
        // Read up to the line end, keeping no more than the limit of a line that is longer.
        line.clear();
        bool too_long = false;
        int c = 0;
        while ((c = source.sbumpc()) != std::char_traits<char>::eof() && c != '\n') {
            // Keeping limit + 1 bytes lets handle see a line one byte over the limit and refuse it
            // itself; the bytes after that are dropped and too_long records it. Example with a
            // 16-byte limit: a 17-byte line reaches handle, and a 20-byte one is answered by
            // too_long_reply.
            if (line.size() < limit + 1)
                line.push_back(static_cast<char>(c));
            else
                too_long = true;
        }
        // A last line that ends at end of input without a line end is still handled before
        // returning.
        bool const ended = c == std::char_traits<char>::eof();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank and whitespace-only lines are skipped unanswered.
        if (!too_long && text::trim(line).empty()) {
            if (ended)
                return;
            continue;
        }
        auto const answer =
            too_long ? std::optional<std::string>(server.too_long_reply()) : server.handle(line);
        if (answer) {
            // Flushed after each reply, so the client is never left waiting on a buffered answer.
            out << *answer << '\n';
            out.flush();
        }
        if (ended)
            return;
    }
}

int run(platform::Services& services, bool allow_write, std::istream& in, std::ostream& out,
        std::ostream& err) {
    Server server(services, {.allow_write = allow_write});
    // The banner goes to err so that out carries protocol messages only.
    err << "vorrel mcp: serving the vorrels over standard input and output"
        << (allow_write ? " (add_session and add_action allowed)" : " (read-only)") << ".\n";
    serve(server, in, out);
    // A failed write to out shows as status 1.
    return out.good() ? 0 : 1;
}

} // namespace vorrel::mcp
