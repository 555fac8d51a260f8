/*
 * Drives the direction and session commands through the same JSON envelope the page uses,
 * comparing whole answers as serialized text, so key names, key order and null or boolean values
 * all count. The direction test shows a misnamed key refused before anything is created, then a
 * save whose goal comes back trimmed and whose camelCase nextAction is read back as next_action.
 * The session test fixes the fake clock, creates a session with one attachment, and follows the
 * same document through listing, summary, reading, saving and deleting. The last test feeds
 * ill-typed fields and media to create_session and expects a precise error and no workspace
 * folder.
 */
#include "commands/command_table.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

namespace vorrel::commands {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;

namespace {

Json call(Sandbox& box, std::string_view name, Json const& arguments) {
    EXPECT_TRUE(command_table().contains(name)) << name;
    return Json::parse(call_envelope(box.services, name, arguments.dump()));
}

} // namespace

TEST(DirectionCommands, SaveReadAndExistOverTheBridge) {
    Sandbox box;
    std::string const vorrel = (box.root() / "arm").string();
    // Before any save the answer is false, and asking does not create the workspace.
    EXPECT_EQ(call(box, "start_here_exists", {{"path", vorrel}}).dump(), R"({"ok":true,"value":false})");

    auto const refused = call(box, "save_start_here",
                              {{"path", vorrel},
                               {"goal", "g"},
                               {"stage", "s"},
                               {"problem", "p"},
                               {"constraints", "c"},
                               {"next_action", "n"}});
    // The key is expected as nextAction; the snake_case spelling counts as that key missing.
    EXPECT_EQ(refused["error"],
              "invalid args `nextAction` for command `save_start_here`: missing required key nextAction");
    // Not even the workspace root exists, so the refusal came before any write.
    EXPECT_FALSE(fs::exists(box.root()));

    auto const saved = call(box, "save_start_here",
                            {{"path", vorrel},
                             {"goal", " g "},
                             {"stage", "s"},
                             {"problem", "p"},
                             {"constraints", "c"},
                             {"nextAction", "### Active\n- n"}});
    EXPECT_EQ(saved.dump(), R"({"ok":true,"value":null})");
    EXPECT_EQ(call(box, "start_here_exists", {{"path", vorrel}}).dump(), R"({"ok":true,"value":true})");
    EXPECT_EQ(
        call(box, "read_project_direction", {{"path", vorrel}}).dump(),
        R"({"ok":true,"value":{"goal":"g","stage":"s","problem":"p","constraints":"c","next_action":"### Active\n- n"}})");
}

TEST(SessionCommands, CreateListReadSaveDelete) {
    Sandbox box;
    // The document name and the listed timestamp both come from this value, not from the
    // attachment's own timestamp of 5.
    box.clock.seconds = 1700000000;
    fs::path const vorrel = box.root() / "arm";
    fs::path const photo = vorrel / "media" / "other" / "1700000000" / "fit.jpg";
    fs::create_directories(photo.parent_path());
    testing::write_all(photo, "jpeg");
    // With display_name empty, the metadata written beside the photo takes the file name without
    // its extension: fit.jpg gives "fit".
    Json const media = {{{"file_name", "fit.jpg"},
                         {"path", photo.string()},
                         {"category", "other"},
                         {"media_type", "image"},
                         {"display_name", ""},
                         {"caption", "snug"},
                         {"timestamp", 5}}};
    auto const created = call(box, "create_session",
                              {{"path", vorrel.string()},
                               {"title", "Fit"},
                               {"sessionType", "Other"},
                               {"fields", {{{"label", "Goal"}, {"value", "g"}}}},
                               {"media", media}});
    ASSERT_TRUE(created["ok"].get<bool>()) << created.dump();
    // Name built from the clock's seconds and the title lowercased: 1700000000 and "Fit" give
    // 1700000000-fit.md.
    fs::path const document = vorrel / "sessions" / "1700000000-fit.md";
    EXPECT_EQ(created["value"], document.string());
    EXPECT_EQ(read_all(photo.string() + ".vorrel-media.json"),
              "{\n  \"display_name\": \"fit\",\n  \"caption\": \"snug\"\n}");

    EXPECT_EQ(call(box, "list_sessions", {{"path", vorrel.string()}}).dump(),
              R"({"ok":true,"value":[{"title":"Fit","file_name":"1700000000-fit.md","path":)" +
                  Json(document.string()).dump() + R"(,"timestamp":1700000000,"session_type":"Other"}]})");

    // One entry per session type with its count, carrying the fields of a session of that type;
    // with one session here, count is 1.
    EXPECT_EQ(
        call(box, "summarize_sessions", {{"path", vorrel.string()}}).dump(),
        R"({"ok":true,"value":[{"session_type":"Other","count":1,"title":"Fit","file_name":"1700000000-fit.md",)"
        R"("path":)" +
            Json(document.string()).dump() + R"(,"timestamp":1700000000}]})");

    auto const read = call(box, "read_session_file", {{"path", document.string()}});
    EXPECT_EQ(read["value"], read_all(document));
    EXPECT_EQ(
        call(box, "save_session_file", {{"path", document.string()}, {"content", "# Session: New\n"}}).dump(),
        R"({"ok":true,"value":null})");
    EXPECT_EQ(read_all(document), "# Session: New\n");

    // Deleting a file that is not there succeeds, even though its name is not that of a session
    // document.
    EXPECT_EQ(call(box, "delete_session_file", {{"path", (vorrel / "vorrel.json").string()}}).dump(),
              R"({"ok":true,"value":null})")
        << "nothing there: nothing to refuse";
    testing::write_all(vorrel / "vorrel.json", "{}");
    // Once vorrel.json exists, the same call is refused.
    EXPECT_EQ(call(box, "delete_session_file", {{"path", (vorrel / "vorrel.json").string()}})["error"],
              "Refusing to delete non-session file.");
    EXPECT_EQ(call(box, "delete_session_file", {{"path", document.string()}}).dump(),
              R"({"ok":true,"value":null})");
    EXPECT_FALSE(fs::exists(document));
}

// Each case gets a fresh sandbox, and the error names the argument and, for arrays, the index of
// the failing element.
TEST(SessionCommands, IllTypedRecordsAreRefusedBeforeAnythingIsWritten) {
    Json const good_media = {{"file_name", "a.png"},  {"path", "/tmp/a.png"}, {"category", "c"},
                             {"media_type", "image"}, {"display_name", ""},   {"caption", ""}};
    Json nul_path = good_media;
    // Built with an explicit length of 12 so the embedded NUL is kept instead of ending the string
    // at "/tmp/a".
    nul_path["path"] = std::string("/tmp/a\0b.png", 12);
    struct Case {
        Json fields;
        Json media;
        std::string error;
    };
    std::vector<Case> const cases = {
        {Json::array({"Goal"}), Json::array(),
         "invalid args `fields` for command `create_session`: element 0: invalid type: string, expected an "
         "object"},
        {Json::array({{{"label", "Goal"}}}), Json::array(),
         "invalid args `fields` for command `create_session`: element 0: missing field `value`"},
        {Json::array({{{"label", "Goal"}, {"value", 3}}}), Json::array(),
         "invalid args `fields` for command `create_session`: element 0: invalid type: number, expected a "
         "string "
         "for `value`"},
        {Json::array(), Json::object(),
         "invalid args `media` for command `create_session`: invalid type: object, expected a sequence"},
        {Json::array(), Json::array({good_media, Json{{"path", "/tmp/b.png"}}}),
         "invalid args `media` for command `create_session`: element 1: missing field `file_name`"},
        {Json::array(), Json::array({nul_path}),
         "invalid args `media` for command `create_session`: element 0: a path cannot hold a NUL character"},
    };
    for (auto const& c : cases) {
        Sandbox box;
        auto const answer = call(box, "create_session",
                                 {{"path", (box.root() / "arm").string()},
                                  {"title", "t"},
                                  {"sessionType", "Other"},
                                  {"fields", c.fields},
                                  {"media", c.media}});
        EXPECT_EQ(answer["error"], c.error);
        // The checks reject the record before the vorrel folder, or even the workspace root, is
        // created.
        EXPECT_FALSE(fs::exists(box.root()));
    }
}

} // namespace vorrel::commands
