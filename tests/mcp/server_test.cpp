#include "mcp/server.hpp"
#include "platform/text.hpp"
#include "storage/session_store.hpp"
#include "storage/workspace.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vorrel::mcp {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::Sandbox;

constexpr std::string_view ping = R"({"jsonrpc":"2.0","id":"next","method":"ping"})";

// Every reply line of a session over `input`.
std::vector<Json> replies(Sandbox& box, std::string const& input, Options options = {}) {
    Server server(box.services, options);
    std::istringstream in(input);
    std::ostringstream out;
    serve(server, in, out);
    std::vector<Json> lines;
    std::istringstream written(out.str());
    for (std::string line; std::getline(written, line);)
        lines.push_back(Json::parse(line));
    return lines;
}

Json call(Sandbox& box, std::string const& tool, Json arguments, bool allow_write = false) {
    Json const request = {{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "tools/call"},
                          {"params", {{"name", tool}, {"arguments", std::move(arguments)}}}};
    auto const lines = replies(box, request.dump() + "\n", {.allow_write = allow_write});
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? Json() : lines[0];
}

TEST(McpLoop, AnswersEachMalformedLineWithItsErrorAndServesTheNext) {
    struct Case {
        std::string_view name;
        std::string line;
        int code;
        Json id;
    };
    Case const cases[] = {
        {"not JSON", "this is not json", -32700, nullptr},
        {"cut off JSON", R"({"jsonrpc":"2.0","id":1,"method":"ping")", -32700, nullptr},
        {"a NUL byte", std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping"})") + '\0', -32700, nullptr},
        {"not an object", "[1,2,3]", -32600, nullptr},
        {"a bare number", "42", -32600, nullptr},
        {"missing jsonrpc", R"({"id":3,"method":"ping"})", -32600, 3},
        {"the wrong jsonrpc", R"({"jsonrpc":"1.0","id":3,"method":"ping"})", -32600, 3},
        {"no method", R"({"jsonrpc":"2.0","id":4})", -32600, 4},
        {"a method that is no string", R"({"jsonrpc":"2.0","id":4,"method":7})", -32600, 4},
        {"an id that is no string nor integer", R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", -32600,
         nullptr},
        {"unknown method", R"({"jsonrpc":"2.0","id":"u","method":"tools/explode"})", -32601, "u"},
        {"a notification with an id", R"({"jsonrpc":"2.0","id":5,"method":"notifications/initialized"})",
         -32600, 5},
        {"params that are no object", R"({"jsonrpc":"2.0","id":6,"method":"tools/list","params":[1]})",
         -32602, 6},
        {"initialize without a revision", R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{}})",
         -32602, 7},
        {"unknown tool", R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"rm_rf"}})",
         -32602, 8},
        {"a write tool without --allow-write",
         R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"add_action","arguments":{}}})",
         -32602, 9},
        {"arguments that are no object",
         R"({"jsonrpc":"2.0","id":10,"method":"tools/call","params":{"name":"list_vorrels","arguments":"x"}})",
         -32602, 10},
        {"a resource that does not exist",
         R"({"jsonrpc":"2.0","id":11,"method":"resources/read","params":{"uri":"vorrel://nope/direction"}})",
         -32002, 11},
        {"a cursor this server did not give",
         R"({"jsonrpc":"2.0","id":12,"method":"resources/list","params":{"cursor":"abc"}})", -32602, 12},
        {"deep nesting", std::string(100'000, '[') + std::string(100'000, ']'), -32700, nullptr},
        {"huge input",
         R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":")" + std::string(300'000, 'a') + "\"}}",
         -32700, nullptr},
    };
    Sandbox box;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const lines =
            replies(box, c.line + "\n" + std::string(ping) + "\n", {.max_message_bytes = 200'000});
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["jsonrpc"], "2.0");
        EXPECT_EQ(lines[0]["id"], c.id);
        EXPECT_EQ(lines[0]["error"]["code"], c.code) << lines[0].dump();
        std::string const message = lines[0]["error"]["message"];
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find('\n'), std::string::npos);
        EXPECT_EQ(lines[1], Json::parse(R"({"jsonrpc":"2.0","id":"next","result":{}})"));
    }
}

TEST(McpLoop, NotificationsAndRepliesGetNoAnswerAndBlankLinesAreSkipped) {
    Sandbox box;
    std::string const input = R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                              "\n\r\n   \n"
                              R"({"jsonrpc":"2.0","method":"notifications/unheard-of","params":{}})"
                              "\n"
                              R"({"jsonrpc":"2.0","id":"c1","result":{}})"
                              "\r\n" +
                              std::string(ping); // the last line has no line end
    auto const lines = replies(box, input);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["id"], "next");
}

TEST(McpLoop, AgreesOnTheClientsRevisionWhenItIsSupported) {
    std::pair<std::string_view, std::string_view> const cases[] = {
        {"2025-11-25", "2025-11-25"}, {"2025-06-18", "2025-06-18"}, {"2025-03-26", "2025-03-26"},
        {"2024-11-05", "2024-11-05"}, {"2099-01-01", "2025-11-25"}, {"1999-01-01", "2025-11-25"},
    };
    Sandbox box;
    for (auto const& [asked, agreed] : cases) {
        Json const initialize = {{"jsonrpc", "2.0"},
                                 {"id", 1},
                                 {"method", "initialize"},
                                 {"params", {{"protocolVersion", asked}, {"capabilities", Json::object()}}}};
        std::string const list = R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})";
        auto const lines = replies(box, initialize.dump() + "\n" + list + "\n");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["result"]["protocolVersion"], agreed);
        EXPECT_EQ(lines[0]["result"]["serverInfo"]["name"], "vorrel");
        auto const& first = lines[1]["result"]["tools"][0];
        // Output schemas came with 2025-06-18 and annotations with 2025-03-26; older clients get neither.
        EXPECT_EQ(first.contains("outputSchema"), agreed >= "2025-06-18") << asked;
        EXPECT_EQ(first.contains("annotations"), agreed >= "2025-03-26") << asked;
    }
}

TEST(McpTools, WriteToolsAreListedOnlyWhenAllowed) {
    Sandbox box;
    std::string const list = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
                             "\n";
    auto const names = [&](bool allow_write) {
        std::vector<std::string> out;
        auto const lines = replies(box, list, {.allow_write = allow_write});
        for (auto const& tool : lines.at(0)["result"]["tools"]) {
            out.push_back(tool["name"]);
            EXPECT_EQ(tool["annotations"]["readOnlyHint"],
                      tool["name"] != "add_session" && tool["name"] != "add_action");
        }
        return out;
    };
    std::vector<std::string> const read_only = {"list_vorrels", "get_direction", "list_sessions",
                                                "read_session", "search",        "get_context_pack"};
    EXPECT_EQ(names(false), read_only);
    auto with_writes = read_only;
    with_writes.insert(with_writes.end(), {"add_session", "add_action"});
    EXPECT_EQ(names(true), with_writes);
}

TEST(McpTools, BadArgumentsAreToolErrorsOfOneLine) {
    Sandbox box;
    ASSERT_TRUE(storage::create_vorrel(box.environment, "Arm", "Robotics"));
    struct Case {
        std::string_view tool;
        Json arguments;
        std::string_view error;
    };
    Case const cases[] = {
        {"get_direction", Json::object(), "get_direction needs the argument \"vorrel\"."},
        {"get_direction", {{"vorrel", 3}}, "The argument \"vorrel\" of get_direction must be a string."},
        {"get_direction", {{"vorrel", "arm"}, {"extra", 1}}, "get_direction takes no argument \"extra\"."},
        {"get_direction",
         {{"vorrel", "Nope"}},
         "No vorrel is named \"Nope\"; list_vorrels gives their names."},
        {"list_sessions", {{"vorrel", "arm"}, {"limit", 0}}, "limit must be from 1 to 200."},
        {"list_sessions",
         {{"vorrel", "arm"}, {"limit", "5"}},
         "The argument \"limit\" of list_sessions must be an integer."},
        {"list_sessions",
         {{"vorrel", "arm"}, {"cursor", "x1"}},
         "The cursor is not one list_sessions gave; leave it out to start from the newest."},
        {"get_context_pack", {{"vorrel", "arm"}, {"max_tokens", -5}}, "max_tokens must be 1 or more."},
        {"search", {{"vorrel", "arm"}}, "search needs the argument \"query\"."},
        {"search", {{"vorrel", "arm"}, {"query", "servo"}, {"limit", 51}}, "limit must be from 1 to 50."},
        {"add_action",
         {{"vorrel", "arm"}, {"text", "x"}, {"column", "later"}},
         "column must be \"low\", \"high\", \"in-progress\" or \"blocked\", not \"later\"."},
        {"add_action",
         {{"vorrel", "arm"}, {"text", " [Low] "}, {"column", "low"}},
         "The action's text is empty."},
        {"add_session",
         {{"vorrel", "arm"}, {"title", "t"}, {"type", "Cooking"}, {"fields", Json::object()}},
         "No session type \"Cooking\"; the types are: Design / CAD, Build / Assembly, Electronics / Wiring, "
         "Software / Firmware, Test / Debug, Research / Planning, Documentation / Portfolio, Other."},
        {"add_session",
         {{"vorrel", "arm"}, {"title", "t"}, {"type", "Other"}, {"fields", {{"Mood", "x"}}}},
         "The type Other has no field \"Mood\"; its fields are: Rough Notes, Goal, What I Changed, What "
         "Worked, "
         "What Failed, Decisions Made, Next Action."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        auto const reply = call(box, std::string(c.tool), c.arguments, true);
        EXPECT_EQ(reply["result"]["isError"], true);
        EXPECT_EQ(reply["result"]["content"][0]["text"], c.error);
    }
    // Paths outside the workspace are refused by the commands' own scope.
    for (auto const& [tool, arguments] :
         {std::pair<std::string, Json>{"get_direction", {{"vorrel", "/etc"}}},
          {"read_session", {{"vorrel", "arm"}, {"file", "../../../../../etc/passwd"}}}}) {
        auto const reply = call(box, tool, arguments);
        EXPECT_EQ(reply["result"]["isError"], true) << reply.dump();
    }
}

TEST(McpTools, ThePackHandedToAnAssistantHasItsSecretsRedacted) {
    Sandbox box;
    auto const arm = storage::create_vorrel(box.environment, "Arm", "Robotics");
    ASSERT_TRUE(arm);
    storage::NewSession session{.title = "Keys", .session_type = "Other"};
    session.fields = {{"Rough Notes", "Wired the controller to the bucket with AKIAIOSFODNN7EXAMPLE today."}};
    ASSERT_TRUE(storage::create_session(box.clock, fs::path(arm->path), session));

    auto const reply = call(box, "get_context_pack", {{"vorrel", "arm"}});
    auto const& result = reply["result"];
    ASSERT_EQ(result["isError"], false) << reply.dump();
    std::string const text = result["content"][0]["text"];
    EXPECT_EQ(text.find("AKIAIOSFODNN7EXAMPLE"), std::string::npos);
    EXPECT_NE(text.find("the bucket with [REDACTED:aws-access-key-id] today."), std::string::npos);
    EXPECT_NE(text.find(" 1 secret was replaced by [REDACTED:rule]"), std::string::npos);
    EXPECT_EQ(result["structuredContent"]["redacted"], 1);

    Json const request = {{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "resources/read"},
                          {"params", {{"uri", "vorrel://arm/pack"}}}};
    auto const read = replies(box, request.dump() + "\n");
    ASSERT_EQ(read.size(), 1u);
    std::string const resource = read[0]["result"]["contents"][0]["text"];
    EXPECT_EQ(resource.find("AKIAIOSFODNN7EXAMPLE"), std::string::npos);
    EXPECT_NE(resource.find("[REDACTED:aws-access-key-id]"), std::string::npos);
}

TEST(McpTools, ALongSessionIsCutAtACharacterWithANote) {
    Sandbox box;
    auto const arm = storage::create_vorrel(box.environment, "Arm", "Robotics");
    ASSERT_TRUE(arm);
    storage::NewSession session{.title = "Long", .session_type = "Other"};
    // Two-byte characters after an odd start, so the limit falls inside one.
    session.fields = {{"Rough Notes", ""}};
    std::string notes = "x";
    for (int i = 0; i < 60'000; ++i)
        notes += "\xc3\xa9";
    session.fields[0].value = notes;
    auto const path = storage::create_session(box.clock, fs::path(arm->path), session);
    ASSERT_TRUE(path) << path.error();
    std::string const file = fs::path(*path).filename().string();

    auto const reply = call(box, "read_session", {{"vorrel", "arm"}, {"file", file}});
    auto const& result = reply["result"];
    ASSERT_EQ(result["isError"], false) << reply.dump();
    std::string const text = result["content"][0]["text"];
    EXPECT_EQ(result["structuredContent"]["cut"], true);
    EXPECT_EQ(result["structuredContent"]["bytes"], testing::read_all(*path).size());
    auto const note = text.find("\n\n[Cut here: the session is ");
    ASSERT_NE(note, std::string::npos);
    EXPECT_LE(note, 100'000u);
    EXPECT_GT(note, 99'990u);
    EXPECT_EQ(text.substr(0, note), testing::read_all(*path).substr(0, note));
    EXPECT_TRUE(text::is_valid_utf8(text));
    EXPECT_TRUE(text.ends_with(" are shown. The whole file is " + *path + ".]\n"));
}

} // namespace

} // namespace vorrel::mcp
