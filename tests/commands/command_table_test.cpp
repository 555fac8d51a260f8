/*
 * Calls commands through call_envelope with raw argument text and checks the JSON envelope it
 * returns: ok true with a value, or ok false with an error text. Each test uses a fresh Sandbox,
 * and vorrel folders are expected under its root().
 */
#include "commands/command_table.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

namespace vorrel::commands {

namespace fs = std::filesystem;
using testing::Sandbox;

namespace {

// Parses the envelope so a test can read ok, value and error as Json.
Json call_raw(Sandbox& box, std::string_view name, std::string_view arguments) {
    return Json::parse(call_envelope(box.services, name, arguments));
}

} // namespace

TEST(CommandTable, CreateAndListOverRawJson) {
    Sandbox box;
    // The key `extra` is not one the command reads, and the call still succeeds.
    auto const created = call_raw(box, "create_vorrel", R"({"name":"Robot Arm","kind":"CAD","extra":[1,2]})");
    ASSERT_TRUE(created["ok"].get<bool>()) << created.dump();
    // Compared as dumped text, so member order counts: name, slug, kind, path. "Robot Arm" gives
    // the slug robot-arm, and path is that folder under the sandbox root.
    EXPECT_EQ(created["value"].dump(), R"({"name":"Robot Arm","slug":"robot-arm","kind":"CAD","path":)" +
                                           Json((box.root() / "robot-arm").string()).dump() + "}");
    auto const listed = call_raw(box, "list_vorrels", "{}");
    ASSERT_TRUE(listed["ok"].get<bool>());
    ASSERT_EQ(listed["value"].size(), 1u);
    // The listing holds the same record that create_vorrel answered.
    EXPECT_EQ(listed["value"][0], created["value"]);
}

TEST(CommandTable, ExistingVorrelAnswersNoneOrTheListedRecordAndWritesNothing) {
    Sandbox box;
    // Before any create, the answer is an empty array, not an error.
    auto const none = call_raw(box, "existing_vorrel", R"({"name":"Robot Arm"})");
    ASSERT_TRUE(none["ok"].get<bool>()) << none.dump();
    EXPECT_EQ(none["value"], Json::array());
    auto const created = call_raw(box, "create_vorrel", R"({"name":"Robot Arm","kind":"CAD"})");
    // "ROBOT arm!" finds the record made as "Robot Arm", so case and the trailing "!" do not stop
    // the match.
    auto const found = call_raw(box, "existing_vorrel", R"({"name":"ROBOT arm!"})");
    ASSERT_TRUE(found["ok"].get<bool>());
    EXPECT_EQ(found["value"], Json::array({created["value"]}));
    // The lookup wrote nothing: the listing still holds only the one record.
    EXPECT_EQ(call_raw(box, "list_vorrels", "{}")["value"], Json::array({created["value"]}));
    // A name of spaces alone is refused with this error text.
    auto const refused = call_raw(box, "existing_vorrel", R"({"name":"  "})");
    EXPECT_EQ(refused["error"], "Vorrel name cannot be empty.");
}

TEST(CommandTable, RefusesBadCallsBeforeRunningAnything) {
    struct Case {
        std::string name;
        std::string arguments;
        std::string error;
    };
    // The cases cover a missing key, wrong JSON types, arguments that are not one object (an array
    // or truncated text), and names that differ only by case or a trailing space, which are not
    // found.
    std::vector<Case> const cases = {
        {"create_vorrel", R"({"name":"Arm"})",
         "invalid args `kind` for command `create_vorrel`: missing required key kind"},
        {"create_vorrel", R"({"kind":"x"})",
         "invalid args `name` for command `create_vorrel`: missing required key name"},
        {"create_vorrel", R"({"name":5,"kind":"x"})",
         "invalid args `name` for command `create_vorrel`: invalid type: number, expected a string"},
        {"create_vorrel", R"({"name":"Arm","kind":null})",
         "invalid args `kind` for command `create_vorrel`: invalid type: null, expected a string"},
        {"create_vorrel", R"(["Arm","x"])",
         "invalid args for command `create_vorrel`: the arguments must be one JSON object"},
        {"create_vorrel", R"({"name":"Arm",)",
         "invalid args for command `create_vorrel`: the arguments must be one JSON object"},
        {"Create_Vorrel", R"({"name":"Arm","kind":"x"})", "command Create_Vorrel not found"},
        {"create_vorrel ", R"({"name":"Arm","kind":"x"})", "command create_vorrel  not found"},
        {"delete_everything", "{}", "command delete_everything not found"},
    };
    for (auto const& c : cases) {
        // A fresh sandbox for each case, so a Projects folder that appears can only come from this
        // call.
        Sandbox box;
        auto const answer = call_raw(box, c.name, c.arguments);
        EXPECT_FALSE(answer["ok"].get<bool>()) << c.name << " " << c.arguments;
        EXPECT_EQ(answer["error"], c.error);
        EXPECT_FALSE(fs::exists(box.home.path() / "Projects")) << c.name << " " << c.arguments;
    }
}

TEST(CommandTable, HostErrorTextsTravelUnchanged) {
    Sandbox box;
    // The error comes from the command's own check on the name, and the envelope carries its text,
    // en dashes included, with no prefix added.
    auto const answer = call_raw(box, "create_vorrel", R"({"name":"?!","kind":""})");
    EXPECT_EQ(
        answer.dump(),
        R"({"ok":false,"error":"Vorrel name needs at least one letter a–z or digit 0–9 for its folder name."})");
}

} // namespace vorrel::commands
