#include "commands/command_table.hpp"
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
    EXPECT_EQ(generated["value"], pack.string());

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

} // namespace vorrel::commands
