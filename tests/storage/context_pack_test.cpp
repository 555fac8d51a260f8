// The whole-file tests compare with checked-in packs under tests/fixtures/context-pack, with the vorrel's
// folder written as {vorrel} and the generation time as {generated}. After a deliberate change to the
// layout, regenerate them with VORREL_WRITE_FIXTURES=1 and review the diff.

#include "storage/context_pack.hpp"
#include "storage/session_format.hpp"
#include "tests/support/fakes.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vorrel::storage {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;
using testing::write_all;

namespace {

fs::path fixture_folder() {
    return fs::path(VORREL_TEST_FIXTURES) / "context-pack";
}

void set_modification_time(fs::path const& file, std::int64_t seconds) {
    testing::set_modified_seconds(file, seconds);
}

std::string replaced(std::string text, std::string const& from, std::string const& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Generates the pack of `vorrel` and compares it with the fixture of that name.
void expect_pack_matches(Sandbox& box, fs::path const& vorrel, std::string const& fixture) {
    auto const written = generate_context_pack(box.clock, vorrel);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, (vorrel / "context" / "context-pack.md").string());
    std::string pack = read_all(*written);
    pack = replaced(pack, "Generated Unix Timestamp: " + std::to_string(box.clock.seconds),
                    "Generated Unix Timestamp: {generated}");
    pack = replaced(pack, vorrel.string(), "{vorrel}");
    // The checked-in pack joins paths inside the vorrel with "/", as POSIX does; Windows joins them with
    // "\\".
    for (auto at = pack.find("{vorrel}"); at != std::string::npos; at = pack.find("{vorrel}", at + 1))
        for (auto c = at; c < pack.size() && pack[c] != '\n'; ++c)
            if (pack[c] == testing::separator[0])
                pack[c] = '/';

    fs::path const expected = fixture_folder() / fixture;
    if (std::getenv("VORREL_WRITE_FIXTURES")) {
        write_all(expected, pack);
        GTEST_SKIP() << "wrote " << expected;
    }
    EXPECT_EQ(pack, read_all(expected));
}

SessionDocument session(std::string text, std::string title = "t") {
    return SessionDocument{
        .entry = {.title = std::move(title),
                  .file_name = "1-t.md",
                  .path = "/v/sessions/1-t.md",
                  .timestamp = 1,
                  .session_type = "Other"},
        .text = std::move(text),
    };
}

std::string repeated(std::string_view letters, std::size_t length) {
    std::string out;
    while (out.size() < length)
        out.push_back(letters[out.size() % letters.size()]);
    return out;
}

} // namespace

TEST(ContextPack, FreshVorrelHasEveryPlaceholder) {
    Sandbox box;
    auto const vorrel = create_vorrel(box.environment, "Bench PSU", "Electronics");
    ASSERT_TRUE(vorrel) << vorrel.error();
    expect_pack_matches(box, vorrel->path, "fresh.md");
}

TEST(ContextPack, PopulatedVorrelMatchesTheCheckedInPack) {
    Sandbox box;
    fs::path const vorrel = box.root() / "bench-psu";
    fs::create_directories(vorrel);
    fs::copy(fixture_folder() / "populated", vorrel, fs::copy_options::recursive);
    for (auto const subfolder : vorrel_subfolders)
        fs::create_directories(vorrel / subfolder);
    // Git keeps no modification times; the media order rests on these.
    set_modification_time(vorrel / "media" / "Build" / "1700000000" / "frame.jpg", 1700000000);
    set_modification_time(vorrel / "media" / "photos" / "1700000000" / "a.png", 1699999000);
    set_modification_time(vorrel / "media" / "photos" / "1700000100" / "b.png", 1700000100);
    set_modification_time(vorrel / "media" / "photos" / "1700000100" / "c.mp4", 1700000050);
    set_modification_time(vorrel / "media" / "datasheet.pdf", 1600000000);
    box.clock.seconds = 1700001234;
    expect_pack_matches(box, vorrel, "populated.md");

    // A second run replaces the pack whole.
    box.clock.seconds += 1;
    ASSERT_TRUE(generate_context_pack(box.clock, vorrel));
    EXPECT_NE(read_all(vorrel / "context" / "context-pack.md").find("Generated Unix Timestamp: 1700001235\n"),
              std::string::npos);
}

TEST(ContextPack, VorrelRecordFallsBackToTheFolderName) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    struct Case {
        std::string folder;
        std::optional<std::string> json;
        Vorrel expected;
    };
    fs::path const root = box.root();
    std::vector<Case> const cases = {
        {"bench-psu", std::nullopt, {"bench psu", "bench-psu", "Unknown", (root / "bench-psu").string()}},
        {"bench-psu/", std::nullopt, {"bench psu", "bench-psu", "Unknown", (root / "bench-psu/").string()}},
        {"not-json", "{", {"not json", "not-json", "Unknown", (root / "not-json").string()}},
        {"no-kind",
         R"({"name":"n","slug":"s","path":"p"})",
         {"no kind", "no-kind", "Unknown", (root / "no-kind").string()}},
        {"bad-bytes",
         "{\"name\":\"\xFF\",\"slug\":\"s\",\"kind\":\"k\",\"path\":\"p\"}",
         {"bad bytes", "bad-bytes", "Unknown", (root / "bad-bytes").string()}},
        {"stored",
         R"({"kind":"CAD","name":"Arm","slug":"arm","path":"/old/arm","x":1})",
         {"Arm", "arm", "CAD", "/old/arm"}},
    };
    for (auto const& c : cases) {
        fs::create_directories(root / c.folder);
        if (c.json)
            write_all(root / c.folder / "vorrel.json", *c.json);
        EXPECT_EQ(context_vorrel(root / c.folder), c.expected) << c.folder;
    }
    fs::create_directories(root / "folder-json" / "vorrel.json");
    EXPECT_EQ(context_vorrel(root / "folder-json").kind, "Unknown");
    EXPECT_EQ(context_vorrel("/").name, "unknown vorrel");
    EXPECT_EQ(context_vorrel(root / "x" / "..").slug, "unknown-vorrel");
}

TEST(LowSignal, FollowsTheLengthWordAndVarietyRules) {
    auto const rendered = [](std::string_view type, std::vector<SessionFieldInput> const& fields) {
        return render_session("A title that does not count", 1700000000, type, fields, {}).text;
    };
    std::string const mash30 = "asd hi " + repeated("bcefgjklmnopqrtuvwxyz", 25);
    struct Case {
        std::string name;
        std::string document;
        bool low_signal;
    };
    std::vector<Case> const cases = {
        {"empty", "", true},
        {"only headings, media lines and numbers",
         "# Session: A long title with plenty of letters\n## Timestamp\n1700000000\n- [photos] shot (a.png)\n"
         "- Path: /somewhere/long/enough/to/count.png\n_No media attached._\n+42\n",
         true},
        {"Other with test test test: 17 characters",
         rendered("Other", {{"Rough Notes", "test test test"}, {"Next Step", ""}}), true},
        {"Design / CAD objective: 39 characters",
         rendered("Design / CAD",
                  {{"Rough Notes", ""}, {"Design Objective", "Stiffer bracket for the servo mount"}}),
         false},
        {"24 characters", "## Notes\n" + repeated("abcdefgjklm", 24), true},
        {"25 characters", "## Notes\n" + repeated("abcdefgjklm", 25), false},
        {"punctuation and other letters do not count", "## Notes\n" + repeated("abcdefgjklm", 24) + " !?-é",
         true},
        {"30 characters with asd and hi", "## Notes\n" + mash30, true},
        {"one filter word only", "## Notes\nasd " + repeated("bcefgjklmnopqrtuvwxyz", 27), false},
        {"asds and asd overlap and count twice", "## Notes\nasds " + repeated("bcefgjklmnopqrtuvwxyz", 26),
         true},
        {"179 characters with asd and hi", "## Notes\nasd hi " + repeated("bcefgjklmnopqrtuvwxyz", 174),
         true},
        {"180 characters with asd and hi", "## Notes\nasd hi " + repeated("bcefgjklmnopqrtuvwxyz", 175),
         false},
        {"100 characters of five letters", "## Notes\n" + repeated("qwert", 100), true},
        {"159 characters of five letters", "## Notes\n" + repeated("qwert", 159), true},
        {"160 characters of five letters", "## Notes\n" + repeated("QWErt", 160), false},
        {"a year line is not signal", "## Notes\nBracket fit checked twice\n2024\n", true},
        {"a decimal line is signal", "## Notes\nBracket fit checked twice\n12.5\n", false},
        {"a negative number is signal", "## Notes\nBracket fit checked twice\n-125\n", false},
        {"a number beyond 64 bits is signal", "## Notes\nBracket fit checked twice\n18446744073709551616\n",
         false},
        {"the largest 64-bit number is not", "## Notes\nBracket fit checked twice\n18446744073709551615\n",
         true},
        {"carriage returns change nothing", "## Notes\r\nBracket fit checked twice\r\n12.5\r\n", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_low_signal(c.document), c.low_signal) << c.name;
}

TEST(ExtractNotes, TakesFieldLinesUnderTheirSectionUpToTheEvidence) {
    struct Case {
        std::string name;
        std::string document;
        std::string notes;
    };
    std::vector<Case> const cases = {
        {"design example",
         render_session(
             "Bracket", 1700000000, "Design / CAD",
             {{"Rough Notes", ""}, {"Design Objective", "Stiffer bracket for the servo mount"}},
             {{"a.png", "/v/media/design-cad/1/a.png", "design-cad", "image", "Shot", "Side view"}})
             .text,
         "- Session Type: Design / CAD\n- Design Objective: Stiffer bracket for the servo mount"},
        {"numbers, headings and text before the first section",
         "before\n# Session: x\n## Timestamp\n2024\n## Measurements\n  12.5  \n### Sub heading\n# single "
         "hash\n"
         "## A ## B\n  x  \n",
         "- Measurements: 12.5\n- Measurements: ### Sub heading\n- Measurements: # single hash\n- A B: x"},
        {"everything after the evidence heading is skipped",
         "## Notes\nkept\n## Evidence / Media\n_No media attached._\n## Later\nnot kept\n", "- Notes: kept"},
        {"nothing to extract", "# Session: x\n\n## Empty\n\n", "_No meaningful session notes extracted._"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(extract_notes(c.document), c.notes) << c.name;
}

TEST(SessionContext, SeparatesMeaningfulFromLowSignalSessions) {
    EXPECT_EQ(session_context({}), "No sessions found.");
    std::string const meaningful_text = "## Notes\nThe regulator holds 5 V under load";
    EXPECT_EQ(session_context({session(meaningful_text, "Good"), session("", "Bad")}),
              "## Meaningful Sessions\n\n---\n\n### Session: Good\n\n- Type: Other\n- Timestamp: 1\n"
              "- File: 1-t.md\n- Path: /v/sessions/1-t.md\n\n#### Extracted Notes\n"
              "- Notes: The regulator holds 5 V under load\n\n"
              "## Low-Signal / Test Sessions Skipped\n\n"
              "- Bad | Type: Other | File: 1-t.md | Reason: low-signal/test-like content");
    EXPECT_EQ(session_context({session("x", "A"), session("y", "B")}),
              "## Meaningful Sessions\n\n_No meaningful sessions found yet._\n\n"
              "## Low-Signal / Test Sessions Skipped\n\n"
              "- A | Type: Other | File: 1-t.md | Reason: low-signal/test-like content\n"
              "- B | Type: Other | File: 1-t.md | Reason: low-signal/test-like content");
    auto const two = session_context({session(meaningful_text, "One"), session(meaningful_text, "Two")});
    EXPECT_NE(two.find("load\n\n---\n\n### Session: Two"), std::string::npos) << two;
    EXPECT_NE(two.find("_No low-signal sessions skipped._"), std::string::npos);
}

TEST(MediaSummary, GroupsByCategoryInByteOrderWithCapitalsFirst) {
    EXPECT_EQ(media_summary({}), "No media files found.");
    std::vector<MediaEntry> const entries = {
        {"new.png", "/v/media/photos/2/new.png", "photos", "image", 300, "  New  ", "  On the bench \n"},
        {"b.stl", "/v/media/Build/1/b.stl", "Build", "cad", 200, "   ", "   "},
        {"old.png", "/v/media/photos/1/old.png", "photos", "image", 100, "", ""},
        {"ü.png", "/v/media/ärger/1/ü.png", "ärger", "image", 50, "Ü", ""},
        {"z.png", "/v/media/zeta/1/z.png", "zeta", "image", 10, "Z", ""},
    };
    EXPECT_EQ(media_summary(entries),
              "### Build\n\nTotal files: 1\n\n"
              "- b.stl\n  - File: b.stl\n  - Type: cad\n  - Path: /v/media/Build/1/b.stl\n\n"
              "### photos\n\nTotal files: 2\n\n"
              "-   New  \n  - File: new.png\n  - Type: image\n"
              "  - Path: /v/media/photos/2/new.png\n  - Caption: On the bench\n"
              "- old.png\n  - File: old.png\n  - Type: image\n"
              "  - Path: /v/media/photos/1/old.png\n\n"
              "### zeta\n\nTotal files: 1\n\n"
              "- Z\n  - File: z.png\n  - Type: image\n  - Path: /v/media/zeta/1/z.png\n\n"
              "### ärger\n\nTotal files: 1\n\n"
              "- Ü\n  - File: ü.png\n  - Type: image\n  - Path: /v/media/ärger/1/ü.png");
}

TEST(VorrelInventory, SortsBothListsByteByByte) {
    EXPECT_EQ(
        vorrel_inventory({"sessions", "Zeta", "context", "äpfel"}, {"vorrel.json", "README.md", ".hidden"}),
        "### Top-Level Folders\n- Zeta/\n- context/\n- sessions/\n- äpfel/\n\n"
        "### Top-Level Files\n- .hidden\n- README.md\n- vorrel.json");
    EXPECT_EQ(vorrel_inventory({}, {}), "### Top-Level Folders\n- None\n\n### Top-Level Files\n- None");
}

TEST(ContextPack, InventoryListsTheContextFolderAndLinksByWhatTheyLeadTo) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const vorrel = box.root() / "bare";
    fs::create_directories(box.home.path() / "elsewhere");
    fs::create_directories(vorrel);
    fs::create_directory_symlink(box.home.path() / "elsewhere", vorrel / "linked-folder");
    fs::create_symlink(box.home.path() / "gone", vorrel / "dangling");
    write_all(vorrel / "bad\xFFname", "x");
    ASSERT_TRUE(generate_context_pack(box.clock, vorrel));
    std::string const pack = read_all(vorrel / "context" / "context-pack.md");
    EXPECT_NE(
        pack.find("### Top-Level Folders\n- context/\n- linked-folder/\n\n### Top-Level Files\n- dangling\n"
                  "- unknown\n\n## Media Summary"),
        std::string::npos)
        << pack;
}

TEST(ContextPack, FailuresLeaveTheEarlierPackAndUnreadableSessionsDoNot) {
    Sandbox box;
    auto const created = create_vorrel(box.environment, "Arm", "CAD");
    ASSERT_TRUE(created);
    fs::path const vorrel = created->path;
    fs::path const pack = vorrel / "context" / "context-pack.md";
    ASSERT_TRUE(generate_context_pack(box.clock, vorrel));
    std::string const first = read_all(pack);

    // Unreadable sessions are low-signal entries, not failures.
    write_all(vorrel / "sessions" / "1700000000-bad.md", "# Session: Bad\n\xFF\xFE");
    fs::create_directories(vorrel / "sessions" / "1700000001-folder.md");
    if (!testing::has_fifos)
        GTEST_SKIP() << testing::no_fifos;
    ASSERT_EQ(testing::make_fifo(vorrel / "sessions" / "1700000002-pipe.md"), 0);
    auto const with_bad = generate_context_pack(box.clock, vorrel);
    ASSERT_TRUE(with_bad) << with_bad.error();
    std::string const second = read_all(pack);
    EXPECT_NE(second.find("- Untitled Session | Type: Other | File: 1700000000-bad.md | Reason: low-signal"),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("File: 1700000001-folder.md | Reason: low-signal"), std::string::npos);
    EXPECT_NE(second.find("File: 1700000002-pipe.md | Reason: low-signal"), std::string::npos);

    // A direction document that is not text fails the generation with the system's text and its name.
    write_all(vorrel / "notes" / "project-direction.md", "## Project Goal\n\xFF\n");
    auto const bad_direction = generate_context_pack(box.clock, vorrel);
    ASSERT_FALSE(bad_direction);
    EXPECT_EQ(bad_direction.error(), "Invalid or incomplete multibyte or wide character: " +
                                         (vorrel / "notes" / "project-direction.md").string());
    EXPECT_EQ(read_all(pack), second);
    fs::remove(vorrel / "notes" / "project-direction.md");

    box.clock.seconds = -1;
    auto const bad_clock = generate_context_pack(box.clock, vorrel);
    ASSERT_FALSE(bad_clock);
    EXPECT_EQ(bad_clock.error(), "The system clock is set before 1970.");
    EXPECT_EQ(read_all(pack), second);
    EXPECT_NE(first, second);
}

TEST(ContextPack, ReadAndOpenNeedAGeneratedPackAndAnAbsolutePath) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::create_directories(vorrel);
    auto const unread = read_context_pack(vorrel);
    ASSERT_FALSE(unread);
    EXPECT_EQ(unread.error(), testing::system_text(testing::SystemError::MissingFolder));
    auto const unopened = context_pack_to_open(vorrel);
    ASSERT_FALSE(unopened);
    EXPECT_EQ(unopened.error(), "Context pack has not been generated yet.");

    auto const written = generate_context_pack(box.clock, vorrel);
    ASSERT_TRUE(written);
    EXPECT_EQ(*read_context_pack(vorrel), read_all(*written));
    EXPECT_EQ(*context_pack_to_open(vorrel), vorrel / "context" / "context-pack.md");

    for (std::string const relative : {"", "arm", "./arm"}) {
        EXPECT_EQ(generate_context_pack(box.clock, relative).error(),
                  "Vorrel path must be an absolute path.");
        EXPECT_EQ(read_context_pack(relative).error(), "Vorrel path must be an absolute path.");
        EXPECT_EQ(context_pack_to_open(relative).error(), "Vorrel path must be an absolute path.");
    }
}

} // namespace vorrel::storage
