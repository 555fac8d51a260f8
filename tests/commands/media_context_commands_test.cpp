#include "commands/command_table.hpp"
#include "storage/session_store.hpp"
#include "storage/workspace.hpp"
#include "tests/support/fakes.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorrel::commands {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;
using testing::write_all;

namespace {

Json call_raw(Sandbox& box, std::string_view name, Json const& arguments) {
    EXPECT_TRUE(command_table().contains(name)) << name;
    return Json::parse(call_envelope(box.services, name, arguments.dump()));
}

} // namespace

TEST(MediaCommands, AttachListAndDeleteOverTheBridge) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    write_all(box.home.path() / "shot.PNG", "png");
    testing::set_modified_seconds(box.home.path() / "shot.PNG", 1600000000);
    box.file_picker.answer = {box.home.path() / "shot.PNG"};

    // A missing argument is refused before the dialog opens.
    auto const refused = call_raw(box, "select_and_copy_media", {{"path", vorrel.string()}});
    EXPECT_FALSE(refused["ok"].get<bool>());
    EXPECT_TRUE(box.file_picker.titles.empty());

    auto const attached =
        call_raw(box, "select_and_copy_media", {{"path", vorrel.string()}, {"category", "Photos"}});
    ASSERT_TRUE(attached["ok"].get<bool>()) << attached.dump();
    std::string const copy = (vorrel / "media" / "photos" / "1700000000" / "shot.PNG").string();
    EXPECT_EQ(attached["value"].dump(),
              R"([{"file_name":"shot.PNG","path":)" + Json(copy).dump() +
                  R"(,"category":"photos","media_type":"image","display_name":"shot",)"
                  R"("caption":""}])");

    auto const listed = call_raw(box, "list_media", {{"path", vorrel.string()}});
    ASSERT_TRUE(listed["ok"].get<bool>()) << listed.dump();
    EXPECT_EQ(listed["value"].dump(),
              R"([{"file_name":"shot.PNG","path":)" + Json(copy).dump() +
                  R"(,"category":"photos","media_type":"image","timestamp":1600000000,)"
                  R"("display_name":"shot","caption":""}])");

    auto const summary = call_raw(box, "summarize_media", {{"path", vorrel.string()}});
    EXPECT_EQ(summary["value"].dump(),
              R"([{"file_name":"shot.PNG","path":)" + Json(copy).dump() +
                  R"(,"category":"photos","media_type":"image","timestamp":1600000000,)"
                  R"("display_name":"shot","caption":"","category_count":1}])");

    auto const deleted = call_raw(box, "delete_media_file", {{"path", copy}});
    ASSERT_TRUE(deleted["ok"].get<bool>()) << deleted.dump();
    EXPECT_TRUE(deleted["value"].is_null());
    EXPECT_EQ(call_raw(box, "list_media", {{"path", vorrel.string()}})["value"], Json::array());
    EXPECT_EQ(call_raw(box, "summarize_media", {{"path", vorrel.string()}})["value"], Json::array());
}

TEST(ContextCommands, GenerateReadAndOpenOverTheBridge) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::create_directories(vorrel);

    auto const unopened = call_raw(box, "open_context_pack", {{"path", vorrel.string()}});
    EXPECT_EQ(unopened["error"], "Context pack has not been generated yet.");
    auto const unread = call_raw(box, "read_context_pack", {{"path", vorrel.string()}});
    EXPECT_EQ(unread["error"], testing::system_text(testing::SystemError::MissingFolder));

    auto const generated = call_raw(box, "generate_context_pack", {{"path", vorrel.string()}});
    ASSERT_TRUE(generated["ok"].get<bool>()) << generated.dump();
    fs::path const pack = vorrel / "context" / "context-pack.md";
    EXPECT_EQ(generated["value"]["path"], pack.string());

    auto const read = call_raw(box, "read_context_pack", {{"path", vorrel.string()}});
    ASSERT_TRUE(read["ok"].get<bool>());
    EXPECT_EQ(read["value"], read_all(pack));

    auto const opened = call_raw(box, "open_context_pack", {{"path", vorrel.string()}});
    ASSERT_TRUE(opened["ok"].get<bool>()) << opened.dump();
    EXPECT_TRUE(opened["value"].is_null());
    ASSERT_EQ(box.processes.started.size(), 1u);
    // The system's default application: xdg-open, or cmd's start with an empty window title.
    EXPECT_EQ(box.processes.started[0].program, testing::is_windows ? "cmd" : "xdg-open");
    EXPECT_EQ(box.processes.started[0].arguments,
              (testing::is_windows ? std::vector<std::string>{"/C", "start", "", pack.string()}
                                   : std::vector<std::string>{pack.string()}));

    box.processes.fail_with = "No such file or directory";
    EXPECT_EQ(call_raw(box, "open_context_pack", {{"path", vorrel.string()}})["error"],
              "No such file or directory");
}

TEST(ContextCommands, GenerateTakesABudgetAndRedactionAndAnswersWhatItDid) {
    Sandbox box;
    fs::path const vorrel(storage::create_vorrel(box.environment, "Arm", "Robotics")->path);
    std::string notes;
    for (int i = 0; i < 20; ++i)
        notes += "Measured the shoulder servo torque under load, step " + std::to_string(i) + ".\n";
    for (int i = 1; i <= 4; ++i) {
        box.clock.seconds = 1700000000 + i;
        storage::NewSession session{.title = "Session " + std::to_string(i), .session_type = "Test / Debug"};
        session.fields = {{"Rough Notes", notes + (i == 4 ? "aws id AKIAIOSFODNN7EXAMPLE\n" : "")}};
        ASSERT_TRUE(storage::create_session(box.clock, vorrel, session));
    }
    fs::path const file = vorrel / "context" / "context-pack.md";

    // Ill-typed options are refused before anything is written.
    struct Refusal {
        Json arguments;
        std::string error;
    };
    Refusal const refusals[] = {
        {{{"maxTokens", 0}},
         "invalid args `maxTokens` for command `generate_context_pack`: invalid value: 0, "
         "expected a whole number, 1 or more"},
        {{{"maxTokens", "8k"}},
         "invalid args `maxTokens` for command `generate_context_pack`: invalid type: string, expected a "
         "number"},
        {{{"maxTokens", -3}},
         "invalid args `maxTokens` for command `generate_context_pack`: invalid value: -3, "
         "expected a whole number, 1 or more"},
        {{{"redact", "no"}},
         "invalid args `redact` for command `generate_context_pack`: invalid type: string, expected a "
         "boolean"},
    };
    for (auto const& r : refusals) {
        Json arguments = r.arguments;
        arguments["path"] = vorrel.string();
        EXPECT_EQ(call_raw(box, "generate_context_pack", arguments)["error"], r.error);
        EXPECT_FALSE(fs::exists(file));
    }

    auto const fitted =
        call_raw(box, "generate_context_pack", {{"path", vorrel.string()}, {"maxTokens", 1000}});
    ASSERT_TRUE(fitted["ok"].get<bool>()) << fitted.dump();
    std::string const text = read_all(file);
    Json const& value = fitted["value"];
    EXPECT_EQ(value["path"], file.string());
    EXPECT_EQ(value["leftOut"], "3 older sessions left out to fit 1,000 tokens (estimated).");
    EXPECT_NE(text.find("\n\n_3 older sessions left out to fit 1,000 tokens (estimated)._\n\n"),
              std::string::npos);
    EXPECT_EQ(value["estimatedTokens"], (text.size() + 3) / 4);
    EXPECT_LE(value["estimatedTokens"].get<std::uint64_t>(), 1000u);
    EXPECT_EQ(value["findings"],
              Json::parse(R"([{"where":"Session 4","rule":"aws-access-key-id","redacted":true}])"));
    EXPECT_EQ(text.find("AKIAIOSFODNN7EXAMPLE"), std::string::npos);
    EXPECT_NE(text.find("aws id [REDACTED:aws-access-key-id]"), std::string::npos);

    // Null is an option left out; without redaction the key stays and is still listed.
    auto const kept = call_raw(box, "generate_context_pack",
                               {{"path", vorrel.string()}, {"maxTokens", nullptr}, {"redact", false}});
    ASSERT_TRUE(kept["ok"].get<bool>()) << kept.dump();
    EXPECT_EQ(kept["value"]["leftOut"], "");
    EXPECT_EQ(kept["value"]["findings"],
              Json::parse(R"([{"where":"Session 4","rule":"aws-access-key-id","redacted":false}])"));
    EXPECT_NE(read_all(file).find("aws id AKIAIOSFODNN7EXAMPLE"), std::string::npos);
}

} // namespace vorrel::commands
