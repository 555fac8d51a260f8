// The listings and the pack are read by the page and kept by users, so their bytes must not move when the
// code under them is reworked. These tests compare the answers exactly as the bridge sends them with copies
// checked in under tests/fixtures/held-answers, the vorrel's folder written as {vorrel} and the home folder
// as {home}. After a deliberate change to an answer, regenerate them with VORREL_WRITE_FIXTURES=1 and review
// the diff.

#include "cli/cli.hpp"
#include "commands/command_table.hpp"
#include "commands/json_text.hpp"
#include "storage/workspace.hpp"
#include "tests/support/fakes.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace vorrel::commands {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;
using testing::write_all;

namespace {

fs::path fixtures() {
    return fs::path(VORREL_TEST_FIXTURES);
}

std::string replaced(std::string text, std::string const& from, std::string const& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The answer of one command as the bridge sends it, with the sandbox's folders written as placeholders.
std::string answer_text(Sandbox& box, fs::path const& vorrel, std::string_view command) {
    EXPECT_TRUE(command_table().contains(command)) << command;
    std::string text = call_envelope(box.services, command, Json{{"path", vorrel.string()}}.dump());
    text = replaced(text, vorrel.string(), "{vorrel}");
    return replaced(text, box.home.path().string(), "{home}");
}

std::string pack_text(Sandbox& box, fs::path const& vorrel) {
    auto const envelope_text = answer_text(box, vorrel, "generate_context_pack");
    std::string pack = read_all(vorrel / "context" / "context-pack.md");
    // Nothing left out and no secret found: the answer is the path and the pack's size.
    EXPECT_EQ(envelope_text, R"({"ok":true,"value":{"path":"{vorrel}/context/context-pack.md","leftOut":"",)"
                             R"("estimatedTokens":)" +
                                 std::to_string((pack.size() + 3) / 4) + R"(,"findings":[]}})");
    pack = replaced(pack, vorrel.string(), "{vorrel}");
    return replaced(pack, box.home.path().string(), "{home}");
}

void expect_held(std::string const& actual, std::string const& fixture) {
    fs::path const expected = fixtures() / "held-answers" / fixture;
    if (std::getenv("VORREL_WRITE_FIXTURES")) {
        fs::create_directories(expected.parent_path());
        write_all(expected, actual);
        return;
    }
    // Compared by size and first difference rather than whole, so a failure does not print megabytes.
    std::string const held = read_all(expected);
    ASSERT_EQ(actual.size(), held.size()) << fixture;
    auto const [a, h] = std::mismatch(actual.begin(), actual.end(), held.begin());
    EXPECT_TRUE(a == actual.end()) << fixture << " differs at byte " << (a - actual.begin()) << ": \""
                                   << std::string(a, a + std::min<std::ptrdiff_t>(80, actual.end() - a))
                                   << "\" where \""
                                   << std::string(h, h + std::min<std::ptrdiff_t>(80, held.end() - h))
                                   << "\" was held";
}

// The command-line program's rows of a listing: the held answer's records, one line each, the members
// tab-separated in column order.
void expect_rows_held(Sandbox& box, fs::path const& vorrel, std::string const& subcommand,
                      std::string const& fixture, std::vector<char const*> const& keys) {
    std::istringstream in;
    std::ostringstream out, err;
    ASSERT_EQ(cli::run({subcommand, vorrel.string()}, box.services, in, out, err), 0) << err.str();
    std::string expected;
    Json const held = Json::parse(read_all(fixtures() / "held-answers" / fixture));
    for (auto const& record : held["value"]) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            auto const& value = record[keys[i]];
            expected += (i ? "\t" : "") + (value.is_string() ? value.get<std::string>() : value.dump());
        }
        expected += "\n";
    }
    std::string const rows =
        replaced(replaced(out.str(), vorrel.string(), "{vorrel}"), box.home.path().string(), "{home}");
    EXPECT_EQ(rows, expected) << subcommand;

    // The same listing as JSON: laid out from the answer's text, as the value tree would print it.
    std::ostringstream json;
    ASSERT_EQ(cli::run({"--json", subcommand, vorrel.string()}, box.services, in, json, err), 0) << err.str();
    std::string const printed =
        replaced(replaced(json.str(), vorrel.string(), "{vorrel}"), box.home.path().string(), "{home}");
    EXPECT_EQ(printed, held["value"].dump(2, ' ', false, Json::error_handler_t::replace) + "\n")
        << subcommand;
}

void expect_all_held(Sandbox& box, fs::path const& vorrel, std::string const& name) {
    expect_held(answer_text(box, vorrel, "list_sessions"), name + "-sessions.json");
    expect_held(answer_text(box, vorrel, "list_media"), name + "-media.json");
    expect_held(pack_text(box, vorrel), name + "-pack.md");
    expect_rows_held(box, vorrel, "sessions", name + "-sessions.json",
                     {"timestamp", "session_type", "title", "path"});
    expect_rows_held(box, vorrel, "media", name + "-media.json",
                     {"timestamp", "category", "media_type", "path"});
}

void set_modification_time(fs::path const& file, std::int64_t seconds) {
    timespec const times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// Runs the benchmark's corpus generator into the sandbox's home and answers the vorrel's path.
fs::path generated_corpus(Sandbox& box, int sessions, int media, int seed) {
    std::string const command = std::string("'") + VORREL_CORPUS_PROGRAM + "' '" + box.home.path().string() +
                                "' 'Held Corpus' " + std::to_string(sessions) + " " + std::to_string(media) +
                                " " + std::to_string(seed);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    int const status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace

TEST(HeldAnswers, CheckedInVorrel) {
    Sandbox box;
    fs::path const vorrel = box.root() / "populated";
    fs::create_directories(box.root());
    fs::copy(fixtures() / "context-pack" / "populated", vorrel, fs::copy_options::recursive);
    for (auto const subfolder : storage::vorrel_subfolders)
        fs::create_directories(vorrel / subfolder);
    // Git keeps no modification times; the media order rests on these.
    set_modification_time(vorrel / "media" / "Build" / "1700000000" / "frame.jpg", 1700000000);
    set_modification_time(vorrel / "media" / "photos" / "1700000000" / "a.png", 1699999000);
    set_modification_time(vorrel / "media" / "photos" / "1700000100" / "b.png", 1700000100);
    set_modification_time(vorrel / "media" / "photos" / "1700000100" / "c.mp4", 1700000050);
    set_modification_time(vorrel / "media" / "datasheet.pdf", 1600000000);
    // Odd entries the walks meet in real folders: a link to a file, a link to nowhere, a link back up the
    // tree, a name that is not valid text and a pipe, which must be listed without being opened.
    fs::create_symlink("../../vorrel.json", vorrel / "media" / "photos" / "sheet-link.pdf");
    fs::create_symlink("gone.png", vorrel / "media" / "photos" / "dangling.png");
    fs::create_symlink("..", vorrel / "media" / "photos" / "up");
    write_all(vorrel / "media" / "photos" / "bad-\xFF-name.png", "x");
    ASSERT_EQ(::mkfifo((vorrel / "media" / "photos" / "pipe.png").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((vorrel / "sessions" / "9-pipe.md").c_str(), 0644), 0);
    write_all(vorrel / "sessions" / "1700000400-bad-\xFE.md",
              "# Session: Bad \xFF bytes\n\n## Session Type\nDesign\n");
    // Distinct times: entries of equal time keep the order the folder lists them in, which differs between
    // file systems.
    set_modification_time(vorrel / "vorrel.json", 1600000500);
    std::int64_t seconds = 1650000000;
    for (auto const& name : {"sheet-link.pdf", "dangling.png", "up", "pipe.png", "bad-\xFF-name.png"})
        set_modification_time(vorrel / "media" / "photos" / name, ++seconds);
    box.clock.seconds = 1700001234;
    expect_all_held(box, vorrel, "populated");
}

TEST(HeldAnswers, GeneratedCorpus) {
    Sandbox box;
    fs::path const vorrel = generated_corpus(box, 60, 80, 7);
    ASSERT_FALSE(vorrel.empty());
    box.clock.seconds = 1750000000;
    expect_all_held(box, vorrel, "corpus");
}

// The type is found wherever its section stands, and a huge first section neither hides it nor changes
// the title.
TEST(HeldAnswers, SessionTypeLastAndHugeFirstSection) {
    Sandbox box;
    auto const created = storage::create_vorrel(box.environment, "Sections", "");
    ASSERT_TRUE(created) << created.error();
    fs::path const sessions = fs::path(created->path) / "sessions";
    write_all(
        sessions / "1700000001-type-last.md",
        "# Session: Type last\r\n\n## Summary\nfirst\n\n## Evidence / Media\n- a\n\n  ## session TYPE  \r\n"
        "  Testing / Validation \n\n");
    std::string big = "# Session: Big first\n\n## Notes\n";
    while (big.size() < (1u << 20))
        big += "A line of notes with ünïcode, # not a heading, and ## Session Type inside text.\n";
    big += "\n## Session Type\nDesign / CAD\n\n## Next\nmore\n";
    write_all(sessions / "1700000002-big-first.md", big);
    // The same, cut inside a character: not valid text anywhere, so no title and no type.
    write_all(sessions / "1700000003-big-broken.md", big.substr(0, 1u << 19) + "\xC3");
    expect_held(answer_text(box, created->path, "list_sessions"), "sections-sessions.json");
}

// The command-line rows of a listing, read straight from the answer's text, against the rows of the value
// tree that --json prints, over names and titles full of characters the encoding escapes.
TEST(HeldAnswers, RowsFromTextMatchTheValueTree) {
    Sandbox box;
    auto const created = storage::create_vorrel(box.environment, "Odd", "");
    ASSERT_TRUE(created) << created.error();
    fs::path const vorrel = created->path;
    write_all(vorrel / "sessions" / "1700000001-odd.md",
              "# Session: tab\there \"quoted\" back\\slash \x01 ünï / end\n\n## Session Type\n\x7f\"x\"\n");
    write_all(vorrel / "sessions" / "1700000002-plain.md", "# Session: plain\n");
    write_all(vorrel / "media" / "ca\tt \"\\ \x02" / "1" / "na\nme \"q\".png", "x");
    write_all(vorrel / "media" / "photos" / "1" /
                  "b\xFF"
                  "ad.jpg",
              "x");
    for (auto const& [subcommand, keys] :
         {std::pair{"sessions", std::vector<char const*>{"timestamp", "session_type", "title", "path"}},
          std::pair{"media", std::vector<char const*>{"timestamp", "category", "media_type", "path"}}}) {
        std::istringstream in;
        std::ostringstream rows, json, err;
        ASSERT_EQ(cli::run({subcommand, vorrel.string()}, box.services, in, rows, err), 0) << err.str();
        ASSERT_EQ(cli::run({"--json", subcommand, vorrel.string()}, box.services, in, json, err), 0)
            << err.str();
        std::string expected;
        for (auto const& record : Json::parse(json.str())) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                auto const& value = record[keys[i]];
                expected += (i ? "\t" : "") + (value.is_string() ? value.get<std::string>() : value.dump());
            }
            expected += "\n";
        }
        EXPECT_EQ(rows.str(), expected) << subcommand;
        EXPECT_EQ(Json::parse(json.str()).size(), 2u) << subcommand;
    }
}

// Answers written straight into text must read exactly as the value tree's encoder writes them.
TEST(HeldAnswers, TextWriterMatchesTheEncoder) {
    std::string every_ascii;
    for (int c = 1; c < 0x80; ++c)
        every_ascii.push_back(static_cast<char>(c));
    std::vector<std::string> const cases = {
        "",
        "plain",
        every_ascii,
        std::string("nul \0 inside", 13),
        "quote \" back \\ slash / del \x7f",
        "ünïcode \xF0\x9F\x94\xA7 \xE2\x80\xA8",
        "bad \xFF byte",
        "cut \xC3",
        "\xED\xA0\x80 surrogate",
    };
    for (auto const& text : cases) {
        std::string written;
        append_json_string(written, text);
        EXPECT_EQ(written, Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)) << text;
    }
    std::string number;
    append_json_number(number, 18446744073709551615ull);
    EXPECT_EQ(number, Json(18446744073709551615ull).dump());
}

} // namespace vorrel::commands
