#include "cli/cli.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vorrel::cli {

namespace fs = std::filesystem;
using testing::Sandbox;

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome run_words(Sandbox& box, std::vector<std::string> const& words, std::string const& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    int const status = run(words, box.services, in, out, err);
    return {status, out.str(), err.str()};
}

} // namespace

TEST(Cli, CreateListAndCallOnAThrowAwayHome) {
    Sandbox box;
    auto const created = run_words(box, {"create", "Robot Arm", "CAD"});
    ASSERT_EQ(created.status, Success) << created.err;
    std::string const path = (box.root() / "robot-arm").string();
    EXPECT_EQ(created.out, path + "\n");
    run_words(box, {"create", "alpha"});

    auto const listed = run_words(box, {"list"});
    EXPECT_EQ(listed.status, Success);
    EXPECT_EQ(listed.out, "alpha\t\t" + (box.root() / "alpha").string() + "\nRobot Arm\tCAD\t" + path + "\n");

    auto const as_json = run_words(box, {"--json", "list"});
    auto const parsed = nlohmann::json::parse(as_json.out);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1]["slug"], "robot-arm");

    auto const called = run_words(box, {"call", "start_here_exists", nlohmann::json{{"path", path}}.dump()});
    EXPECT_EQ(called.status, Success);
    EXPECT_EQ(called.out, "false\n");
}

TEST(Cli, SessionsMediaDirectionAndPackOfAVorrel) {
    Sandbox box;
    run_words(box, {"create", "Rover"});
    std::string const path = (box.root() / "rover").string();
    auto const saved = run_words(box, {"call", "save_start_here",
                                       nlohmann::json{{"path", path},
                                                      {"goal", "Drive"},
                                                      {"stage", "Frame"},
                                                      {"problem", "Rough ground"},
                                                      {"constraints", "Cheap"},
                                                      {"nextAction", "### Active\n- Cut plates"}}
                                           .dump()});
    ASSERT_EQ(saved.status, Success) << saved.err;
    EXPECT_EQ(saved.out, "null\n");

    auto const direction = run_words(box, {"direction", path});
    EXPECT_EQ(direction.status, Success);
    EXPECT_NE(direction.out.find("## Project Goal\nDrive\n"), std::string::npos) << direction.out;
    EXPECT_NE(direction.out.find("## Next Action\n### Active\n- Cut plates\n"), std::string::npos);

    auto const session = run_words(box, {"call", "create_session",
                                         nlohmann::json{{"path", path},
                                                        {"title", "Frame cut"},
                                                        {"sessionType", "Build"},
                                                        {"fields", nlohmann::json::array()},
                                                        {"media", nlohmann::json::array()}}
                                             .dump()});
    ASSERT_EQ(session.status, Success) << session.err;
    auto const sessions = run_words(box, {"sessions", path});
    EXPECT_EQ(sessions.status, Success);
    EXPECT_NE(sessions.out.find("\tFrame cut\t"), std::string::npos) << sessions.out;

    testing::write_all(box.root() / "rover" / "media" / "build" / "1" / "photo.jpg", "jpeg");
    auto const media = run_words(box, {"media", path});
    EXPECT_EQ(media.status, Success);
    std::string const photo = (box.root() / "rover" / "media" / "build" / "1" / "photo.jpg").string();
    EXPECT_NE(media.out.find("\tbuild\timage\t" + photo + "\n"), std::string::npos) << media.out;

    auto const pack = run_words(box, {"pack", path});
    EXPECT_EQ(pack.status, Success) << pack.err;
    EXPECT_EQ(pack.out, (box.root() / "rover" / "context" / "context-pack.md").string() + "\n");
    auto const printed = run_words(box, {"pack", path, "--stdout"});
    EXPECT_EQ(printed.status, Success);
    EXPECT_EQ(printed.out, testing::read_all(box.root() / "rover" / "context" / "context-pack.md"));
}

TEST(Cli, PackFitsABudgetRedactsAndSaysSoOnStandardError) {
    Sandbox box;
    run_words(box, {"create", "Rover"});
    std::string const path = (box.root() / "rover").string();
    std::string notes;
    for (int i = 0; i < 30; ++i)
        notes += "Measured the wheel torque on gravel, run " + std::to_string(i) + ".\n";
    for (int i = 1; i <= 3; ++i) {
        box.clock.seconds = 1700000000 + i;
        auto const made = run_words(
            box,
            {"call", "create_session",
             nlohmann::json{
                 {"path", path},
                 {"title", "Drive " + std::to_string(i)},
                 {"sessionType", "Test / Debug"},
                 {"fields",
                  {{{"label", "Rough Notes"},
                    {"value", notes + (i == 3 ? "token ghp_aB3dE5aB3dE5aB3dE5aB3dE5aB3dE5aB3dE5\n" : "")}}}},
                 {"media", nlohmann::json::array()}}
                 .dump()});
        ASSERT_EQ(made.status, Success) << made.err;
    }
    fs::path const file = box.root() / "rover" / "context" / "context-pack.md";

    auto const fitted = run_words(box, {"pack", path, "--max-tokens", "1200"});
    ASSERT_EQ(fitted.status, Success) << fitted.err;
    EXPECT_EQ(fitted.out, file.string() + "\n");
    std::string const text = testing::read_all(file);
    std::string const estimate = std::to_string((text.size() + 3) / 4);
    EXPECT_EQ(fitted.err,
              "about " + estimate +
                  " tokens (an estimate at four bytes a token; an assistant's own count differs)\n"
                  "2 older sessions left out to fit 1,200 tokens (estimated).\n"
                  "redacted\tgithub-token\tDrive 3\n");
    EXPECT_EQ(text.find("ghp_"), std::string::npos);

    // --no-redact keeps the token and still names it; --stdout prints the pack, the notes stay apart.
    auto const kept = run_words(box, {"pack", "--no-redact", path, "--stdout"});
    ASSERT_EQ(kept.status, Success) << kept.err;
    EXPECT_EQ(kept.out, testing::read_all(file));
    EXPECT_NE(kept.out.find("token ghp_aB3dE5"), std::string::npos);
    EXPECT_NE(kept.err.find("\nnot redacted\tgithub-token\tDrive 3\n"), std::string::npos) << kept.err;

    auto const as_json = run_words(box, {"--json", "pack", path, "--max-tokens=1200"});
    ASSERT_EQ(as_json.status, Success) << as_json.err;
    auto const answer = nlohmann::json::parse(as_json.out);
    EXPECT_EQ(answer["leftOut"], "2 older sessions left out to fit 1,200 tokens (estimated).");
    EXPECT_EQ(answer["findings"].size(), 1u);

    for (auto const& words : std::vector<std::vector<std::string>>{{"pack", path, "--max-tokens", "0"},
                                                                   {"pack", path, "--max-tokens", "8k"},
                                                                   {"pack", path, "--max-tokens"},
                                                                   {"pack", path, "other"}}) {
        auto const refused = run_words(box, words);
        EXPECT_EQ(refused.status, UsageError) << words.back();
        EXPECT_TRUE(refused.out.empty());
    }
}

TEST(Cli, ErrorsAndUsage) {
    Sandbox box;
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string err_contains;
    };
    // A plain file where a vorrel folder should be: nothing can be read or written below it.
    std::string const not_a_folder = (box.root() / "plain-file").string();
    testing::write_all(not_a_folder, "x");
    std::vector<Case> const cases = {
        {{}, UsageError, "usage: vorrel"},
        {{"frobnicate"}, UsageError, "unknown subcommand 'frobnicate'"},
        {{"create"}, UsageError, "usage: vorrel create"},
        {{"sessions", "a", "b"}, UsageError, "usage: vorrel sessions"},
        {{"list", "--stdout"}, UsageError, "usage: vorrel list"},
        {{"create", "?!"},
         CommandFailed,
         "Vorrel name needs at least one letter a\u2013z or digit 0\u20139 for its folder name.\n"},
        {{"call", "create_vorrel", R"({"name":"x"})"},
         CommandFailed,
         "invalid args `kind` for command `create_vorrel`: missing required key kind\n"},
        {{"call", "create_vorrel", "[1]"}, UsageError, "must be one JSON object"},
        {{"call", "no_such_command"}, UsageError, "command no_such_command not found\n"},
        {{"call", "select_and_copy_media", R"({"path":"/x","category":"c"})"},
         NeedsDesktop,
         "needs the desktop program"},
        {{"call", "shell:create_window"}, NeedsDesktop, "needs the desktop program"},
        {{"pack", not_a_folder}, CommandFailed, "Not a directory"},
    };
    for (auto const& c : cases) {
        auto const outcome = run_words(box, c.words);
        std::string joined;
        for (auto const& w : c.words)
            joined += w + " ";
        EXPECT_EQ(outcome.status, c.status) << joined << outcome.err;
        EXPECT_NE(outcome.err.find(c.err_contains), std::string::npos) << joined << outcome.err;
        EXPECT_EQ(outcome.out, "") << joined;
    }
    EXPECT_FALSE(fs::exists(box.root() / "x"));

    auto const help = run_words(box, {"media", "--help"});
    EXPECT_EQ(help.status, Success);
    EXPECT_EQ(help.out.rfind("usage: vorrel media PATH", 0), 0u);
}

// One word of a command line is capped by the kernel at 128 KiB; a direction of 1 MB comes through standard
// input or a file, byte for byte.
TEST(Cli, LargeArgumentsFromStandardInputOrAFile) {
    Sandbox box;
    std::string const path = (box.root() / "rover").string();
    std::string next_action = "### Active\n";
    while (next_action.size() < 1024 * 1024)
        next_action += "- [High] Cut plate " + std::to_string(next_action.size()) + " – ÄÖ\n";
    next_action.pop_back(); // the reader trims a section
    auto const arguments = [&](std::string const& goal) {
        return nlohmann::json{{"path", path},   {"goal", goal},       {"stage", "s"},
                              {"problem", "p"}, {"constraints", "c"}, {"nextAction", next_action}}
            .dump();
    };

    auto const piped = run_words(box, {"call", "save_start_here", "-"}, arguments("from stdin"));
    ASSERT_EQ(piped.status, Success) << piped.err;
    auto const read = nlohmann::json::parse(
        run_words(box, {"call", "read_project_direction", nlohmann::json{{"path", path}}.dump()}).out);
    EXPECT_EQ(read["goal"], "from stdin");
    EXPECT_EQ(read["next_action"], next_action);

    fs::path const file = box.home.path() / "arguments.json";
    testing::write_all(file, arguments("from a file"));
    auto const from_file = run_words(box, {"call", "save_start_here", "@" + file.string()});
    ASSERT_EQ(from_file.status, Success) << from_file.err;
    EXPECT_NE(run_words(box, {"direction", path}).out.find("## Project Goal\nfrom a file\n"),
              std::string::npos);

    struct Case {
        std::vector<std::string> words;
        std::string input;
        std::string err_contains;
    };
    std::vector<Case> const cases = {
        {{"call", "save_start_here", "@" + (box.home.path() / "missing.json").string()},
         "",
         "cannot read the arguments from " + (box.home.path() / "missing.json").string() + ": " +
             testing::system_text(testing::SystemError::MissingFile)},
        {{"call", "save_start_here", "-"}, "", "must be one JSON object"},
        {{"call", "save_start_here", "-"}, "[1, 2]", "must be one JSON object"},
        {{"call", "save_start_here", "@" + box.home.path().string()}, "", "cannot read the arguments"},
        {{"call", "save_start_here", "-"},
         R"({"path":"p","goal":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
         "must be one JSON object"},
    };
    for (auto const& c : cases) {
        auto const outcome = run_words(box, c.words, c.input);
        EXPECT_EQ(outcome.status, UsageError) << c.words.back();
        EXPECT_NE(outcome.err.find(c.err_contains), std::string::npos) << outcome.err;
    }
}

} // namespace vorrel::cli

namespace vorrel::cli {

TEST(Cli, SearchPrintsKindTitlePathAndExcerptPerRow) {
    Sandbox box;
    run_words(box, {"create", "Rover"});
    std::string const path = (box.root() / "rover").string();
    for (auto const* title : {"Servo horn fit", "Horn servo swap"}) {
        auto const created = run_words(
            box,
            {"call", "create_session",
             nlohmann::json{{"path", path},
                            {"title", title},
                            {"sessionType", "Design"},
                            {"fields", nlohmann::json::parse(R"([{"label":"Notes","value":"servo\thorn"}])")},
                            {"media", nlohmann::json::array()}}
                 .dump()});
        ASSERT_EQ(created.status, Success) << created.err;
    }

    auto const as_json = run_words(box, {"--json", "search", path, "servo", "horn"});
    ASSERT_EQ(as_json.status, Success) << as_json.err;
    auto const hits = nlohmann::json::parse(as_json.out);
    ASSERT_EQ(hits.size(), 2u);
    std::string rows;
    for (auto const& hit : hits)
        rows += hit["kind"].get<std::string>() + "\t" + hit["title"].get<std::string>() + "\t" +
                hit["path"].get<std::string>() + "\t" + hit["excerpt"].get<std::string>() + "\n";
    EXPECT_NE(hits[0]["excerpt"].get<std::string>().find("servo horn"), std::string::npos) << rows;
    auto const printed = run_words(box, {"search", path, "servo", "horn"});
    EXPECT_EQ(printed.status, Success);
    EXPECT_EQ(printed.out, rows);

    auto const limited = run_words(box, {"search", path, "--limit", "1", "servo"});
    EXPECT_EQ(limited.out, rows.substr(0, rows.find('\n') + 1));
    EXPECT_EQ(run_words(box, {"search", path, "servo", "--limit=x"}).status, UsageError);
    EXPECT_EQ(run_words(box, {"search", path}).status, UsageError);
}

TEST(Cli, CommandsListsTheTableWithArgumentKeysInReadingOrder) {
    testing::Sandbox box;
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run({"commands"}, box.services, in, out, err), Success) << err.str();
    std::string const text = out.str();
    EXPECT_NE(
        text.find("create_session\tpath:text\ttitle:text\tsessionType:text\tfields:array\tmedia:array\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("list_vorrels\n"), std::string::npos) << text;

    std::ostringstream json;
    ASSERT_EQ(run({"--json", "commands"}, box.services, in, json, err), Success);
    auto const table = nlohmann::json::parse(json.str());
    // The table's commands: existing_vorrel, list_sessions_citing_media, search_vorrel, runnable_kind,
    // open_file_confirmed and the two summaries among them.
    ASSERT_EQ(table.size(), 31u);
    EXPECT_EQ(table[0]["name"], "create_vorrel");
    EXPECT_EQ(table[0]["arguments"],
              nlohmann::json::parse(R"([{"key":"name","type":"text"},{"key":"kind","type":"text"}])"));
    EXPECT_EQ(run({"commands", "extra"}, box.services, in, out, err), UsageError);
}

} // namespace vorrel::cli
