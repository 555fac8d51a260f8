/*
 * Exercises the session store on real folders. create_session names each document from the clock's
 * seconds and the title's slug, writes metadata beside attached media and then the document, and
 * leaves nothing behind on the failures shown. list_sessions and list_session_documents read
 * titles and types from the files, order them newest first and reuse earlier reads by size and
 * time. summarize_sessions and the citation lookups build on that listing, followed by the
 * single-file read, save and delete calls. Each test works in its own TempFolder as the vorrel
 * folder, with a FakeClock giving the seconds.
 */
#include "storage/media_metadata.hpp"
#include "storage/session_store.hpp"
#include "tests/support/fakes.hpp"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace vorrel::storage {

namespace fs = std::filesystem;
using testing::FakeClock;
using testing::read_all;
using testing::TempFolder;
using testing::write_all;

namespace {

// Reduces a listing to its file names, so order can be compared in one assertion.
std::vector<std::string> file_names(std::vector<SessionListEntry> const& entries) {
    std::vector<std::string> out;
    for (auto const& entry : entries)
        out.push_back(entry.file_name);
    return out;
}

} // namespace

TEST(CreateSession, WritesMetadataThenTheDocumentAndAnswersItsPath) {
    TempFolder vorrel;
    FakeClock clock;
    clock.seconds = 1700000000;
    fs::path const media = vorrel.path() / "media" / "other" / "1700000000";
    fs::create_directories(media);
    write_all(media / "fit.jpg", "jpeg");
    write_all(media / "archive.tar.gz", "tar");
    // Media paths are passed absolute, as create_session requires; the field with an empty label
    // is dropped, and the one with an empty value keeps its section.
    NewSession const session{
        .title = "  Bracket fit  ",
        .session_type = "Build / Assembly",
        .fields = {{"Rough Notes", " tight "}, {"", "dropped"}, {"Build Goal", ""}},
        .media = {{"fit.jpg", (media / "fit.jpg").string(), "other", "image", "  Left side ", " snug "},
                  {"archive.tar.gz", (media / "archive.tar.gz").string(), "other", "file", " ", ""}},
    };
    auto const created = create_session(clock, vorrel.path(), session);
    ASSERT_TRUE(created) << created.error();
    fs::path const document = vorrel.path() / "sessions" / "1700000000-bracket-fit.md";
    EXPECT_EQ(*created, document.string());
    // The display name goes in untouched, so "  Left side " lands between "[other] " and "
    // (fit.jpg)", while the caption is trimmed to snug; the archive's blank name falls back to its
    // file name, and its empty caption writes no Caption line.
    EXPECT_EQ(read_all(document),
              "# Session: Bracket fit\n\n## Timestamp\n1700000000\n\n## Session Type\nBuild / Assembly\n\n"
              "## Rough Notes\ntight\n\n## Build Goal\n\n\n## Evidence / Media\n"
              "- [other]   Left side  (fit.jpg)\n  - Caption: snug\n  - Path: " +
                  (media / "fit.jpg").string() + "\n- [other] archive.tar.gz (archive.tar.gz)\n  - Path: " +
                  (media / "archive.tar.gz").string() + "\n");
    // The metadata takes the trimmed display name (or the name without extension) and the caption as typed.
    EXPECT_EQ(read_media_metadata(media / "fit.jpg"), (MediaMetadata{"Left side", " snug "}));
    // Only the last extension is stripped: archive.tar.gz falls back to archive.tar.
    EXPECT_EQ(read_media_metadata(media / "archive.tar.gz"), (MediaMetadata{"archive.tar", ""}));
}

TEST(CreateSession, SameSecondAndSlugNeverReplacesADocument) {
    TempFolder vorrel;
    FakeClock clock;
    clock.seconds = 100;
    std::vector<std::string> paths;
    // All three titles slug to fit at second 100.
    for (std::string title : {"Fit", "fit!", "  FIT  "}) {
        auto const created =
            create_session(clock, vorrel.path(), {.title = title, .fields = {{"Goal", title}}});
        ASSERT_TRUE(created) << created.error();
        paths.push_back(*created);
    }
    fs::path const sessions = vorrel.path() / "sessions";
    // Later documents take counters 2 and 3 instead of replacing the first, which the Goal texts
    // below confirm.
    EXPECT_EQ(paths, (std::vector<std::string>{(sessions / "100-fit.md").string(),
                                               (sessions / "100-fit-2.md").string(),
                                               (sessions / "100-fit-3.md").string()}));
    EXPECT_NE(read_all(sessions / "100-fit.md").find("## Goal\nFit\n"), std::string::npos);
    EXPECT_NE(read_all(sessions / "100-fit-2.md").find("## Goal\nfit!\n"), std::string::npos);

    auto const listed = list_sessions(vorrel.path());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 3u);
    // Each entry's timestamp comes from the 100 prefix, so the counter does not disturb it.
    for (auto const& entry : *listed)
        EXPECT_EQ(entry.timestamp, 100u) << entry.file_name;
}

TEST(CreateSession, FailuresWriteNoDocument) {
    FakeClock clock;
    {
        TempFolder vorrel;
        // A negative second stands for a clock set before 1970.
        clock.seconds = -1;
        auto const created = create_session(clock, vorrel.path(), {.title = "x"});
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error(), "The system clock is set before 1970.");
        // The sessions folder exists but is empty, unlike the missing-media case below where no
        // folder appears, so this failure comes after the folder is made and before any document.
        EXPECT_TRUE(fs::is_empty(vorrel.path() / "sessions"));
        // The clock is shared by the blocks below, which all run at second 100.
        clock.seconds = 100;
    }
    {
        // An attachment whose file is gone (removed, or its folder missing) is named, and nothing is written:
        // no metadata beside any file, no document.
        TempFolder vorrel;
        fs::create_directories(vorrel.path() / "media" / "a");
        write_all(vorrel.path() / "media" / "a" / "a.png", "png");
        // One path lies in a folder that does not exist; the other is a missing file in the
        // existing folder.
        for (fs::path const& gone :
             {vorrel.path() / "media" / "gone" / "b.png", vorrel.path() / "media" / "a" / "pcb-top.png"}) {
            NewSession const session{.title = "x",
                                     .media = {{"a.png", (vorrel.path() / "media" / "a" / "a.png").string(),
                                                "a", "image", "A", ""},
                                               {"b.png", gone.string(), "a", "image", "B", ""}}};
            auto const created = create_session(clock, vorrel.path(), session);
            ASSERT_FALSE(created);
            EXPECT_EQ(created.error(), "Attached media file not found: " + gone.string());
            // The good attachment listed first also gets no metadata, so every attachment is
            // checked before any metadata is written.
            EXPECT_FALSE(read_media_metadata(vorrel.path() / "media" / "a" / "a.png"));
            // Nor does a metadata file appear beside the missing one.
            EXPECT_FALSE(fs::exists(gone.string() + ".vorrel-media.json"));
            // This failure is found before the sessions folder is even created.
            EXPECT_FALSE(fs::exists(vorrel.path() / "sessions"));
        }
    }
    {
        // Relative paths are refused before anything is created.
        TempFolder vorrel;
        // An empty vorrel path counts as relative.
        auto const relative_vorrel = create_session(clock, "", {.title = "x"});
        ASSERT_FALSE(relative_vorrel);
        EXPECT_EQ(relative_vorrel.error(), "Vorrel path must be an absolute path.");
        auto const relative_media = create_session(
            clock, vorrel.path(), {.title = "x", .media = {{"a.png", "a.png", "a", "image", "", ""}}});
        ASSERT_FALSE(relative_media);
        EXPECT_EQ(relative_media.error(), "Media path must be an absolute path.");
        // Neither refusal creates anything in the vorrel folder.
        EXPECT_TRUE(fs::is_empty(vorrel.path()));
    }
    {
        // A file where the sessions folder should be.
        TempFolder vorrel;
        write_all(vorrel.path() / "sessions", "");
        auto const created = create_session(clock, vorrel.path(), {.title = "x"});
        ASSERT_FALSE(created);
        // The text is the system's own message for a path part that is not a directory.
        EXPECT_EQ(created.error(), "Not a directory");
    }
}

TEST(ListSessions, NewestFirstWithTheNamePrefixTitleAndType) {
    TempFolder vorrel;
    fs::path const sessions = vorrel.path() / "sessions";
    write_all(sessions / "100-a.md", "# Session: A\n\n## Session Type\nDesign / CAD\n");
    // The # Session: marker is removed wherever it stands on the first line and the rest trimmed,
    // so this title becomes "B   x" with three spaces; the type heading matches in lower case and
    // across CRLF.
    write_all(sessions / "200-b.md", "# Session:  B  # Session: x\r\n## session type\r\n  Test / Debug \r\n");
    // Without the marker, the whole first line, trimmed, is the title; an empty type section reads
    // as Other.
    write_all(sessions / "notes.md", "Plain first line \n## Session Type\n\n## Other\n");
    write_all(sessions / "300-empty.md", "");
    // A leading plus is accepted in the time prefix, but a blank first line gives an empty title,
    // not Untitled Session.
    write_all(sessions / "+400-blank-first-line.md", "\n# Session: later\n");
    // 2^64 does not fit in the 64-bit timestamp, so this name has no readable time.
    write_all(sessions / "18446744073709551616-too-big.md", "# Session: big");
    // Invalid UTF-8 leaves the listing without the text, so it falls back to Untitled Session and
    // Other.
    write_all(sessions / "500-bad-utf8.md", "# Session: \xFF\n## Session Type\nDesign / CAD\n");
    // Only names ending exactly in lowercase .md with something before it are listed.
    for (std::string skipped : {"600-upper.MD", "700-text.txt", "800-no-extension", ".md", "900-x.md.bak"})
        write_all(sessions / skipped, "# Session: skipped");
    // A folder with a session-shaped name is still listed with the defaults, as the first expected
    // entry shows.
    fs::create_directory(sessions / "1000-folder.md");

    auto const listed = list_sessions(vorrel.path());
    ASSERT_TRUE(listed) << listed.error();
    struct Expected {
        std::string file_name;
        std::uint64_t timestamp;
        std::string title;
        std::string session_type;
    };
    std::vector<Expected> const expected = {
        {"1000-folder.md", 1000, "Untitled Session", "Other"},
        {"500-bad-utf8.md", 500, "Untitled Session", "Other"},
        {"+400-blank-first-line.md", 400, "", "Other"},
        {"300-empty.md", 300, "Untitled Session", "Other"},
        {"200-b.md", 200, "B   x", "Test / Debug"},
        {"100-a.md", 100, "A", "Design / CAD"},
    };
    // Six entries with times, plus the two without.
    ASSERT_EQ(listed->size(), expected.size() + 2) << ::testing::PrintToString(file_names(*listed));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto const& entry = (*listed)[i];
        EXPECT_EQ(entry.file_name, expected[i].file_name);
        EXPECT_EQ(entry.timestamp, expected[i].timestamp) << entry.file_name;
        EXPECT_EQ(entry.title, expected[i].title) << entry.file_name;
        EXPECT_EQ(entry.session_type, expected[i].session_type) << entry.file_name;
        EXPECT_EQ(entry.path, (sessions / entry.file_name).string());
    }
    // The two names without a readable time come last, in the folder's own order.
    std::vector<std::string> tail = {(*listed)[6].file_name, (*listed)[7].file_name};
    std::sort(tail.begin(), tail.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"18446744073709551616-too-big.md", "notes.md"}));
    // The timestamps are unsigned, so a zero sum proves both are zero.
    EXPECT_EQ((*listed)[6].timestamp + (*listed)[7].timestamp, 0u);
    auto const notes = (*listed)[6].file_name == "notes.md" ? (*listed)[6] : (*listed)[7];
    EXPECT_EQ(notes.title, "Plain first line");
    EXPECT_EQ(notes.session_type, "Other");
}

TEST(ListSessions, EqualTimesKeepTheFolderOrder) {
    TempFolder vorrel;
    fs::path const sessions = vorrel.path() / "sessions";
    // Twelve documents share second 100, and one is newer.
    for (int i = 0; i < 12; ++i)
        write_all(sessions / ("100-s" + std::to_string(i) + ".md"), "# Session: s");
    write_all(sessions / "200-newest.md", "# Session: n");
    std::vector<std::string> folder_order;
    // The expected order among equal times is whatever directory_iterator yields, so sorting must
    // keep that order for ties.
    for (auto const& entry : fs::directory_iterator(sessions))
        if (entry.path().filename() != "200-newest.md")
            folder_order.push_back(entry.path().filename().string());

    auto const listed = list_sessions(vorrel.path());
    ASSERT_TRUE(listed);
    auto names = file_names(*listed);
    ASSERT_EQ(names.front(), "200-newest.md");
    names.erase(names.begin());
    EXPECT_EQ(names, folder_order);
}

TEST(ListSessions, DocumentsComeWithTheTextTheListingRead) {
    TempFolder vorrel;
    fs::path const sessions = vorrel.path() / "sessions";
    struct Case {
        std::string name;
        std::string content;
        std::string text; // as the listing keeps it
    };
    // Bad UTF-8 yields empty text, while the CRLF document is kept byte for byte.
    std::vector<Case> const cases = {
        {"300-c.md", "# Session: C\n\n## Session Type\nOther\n", "# Session: C\n\n## Session Type\nOther\n"},
        {"200-bad-utf8.md", "# Session: \xFF\n", ""},
        {"100-a.md", "# Session: A\r\n", "# Session: A\r\n"},
    };
    for (auto const& c : cases)
        write_all(sessions / c.name, c.content);
    fs::create_directory(sessions / "50-folder.md");

    auto const documents = list_session_documents(vorrel.path());
    auto const listed = list_sessions(vorrel.path());
    ASSERT_TRUE(documents) << documents.error();
    ASSERT_TRUE(listed) << listed.error();
    // The extra entry is the folder named 50-folder.md, which sorts last and has empty text.
    ASSERT_EQ(documents->size(), cases.size() + 1);
    ASSERT_EQ(listed->size(), documents->size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each document's entry equals the listing's entry at the same position.
        EXPECT_EQ((*documents)[i].entry, (*listed)[i]) << cases[i].name;
        EXPECT_EQ((*documents)[i].entry.file_name, cases[i].name);
        EXPECT_EQ((*documents)[i].text, cases[i].text) << cases[i].name;
    }
    EXPECT_EQ(documents->back().text, "");
}

TEST(SummarizeSessions, OneRecordPerTypeTextWithItsCountAndTheListingsFirstEntry) {
    TempFolder vorrel;
    fs::path const sessions = vorrel.path() / "sessions";
    // Texts that the page resolves to one catalogue type ("design-cad", the label in another case) stay
    // apart here: the page decides what they mean.
    struct Doc {
        std::string name;
        std::string type;
    };
    // Type texts are grouped exactly, so "design / cad" stays apart from "Design / CAD", and the
    // empty type joins Other.
    std::vector<Doc> const docs = {
        {"100-a.md", "Design / CAD"}, {"200-b.md", "Other"}, {"300-c.md", "Design / CAD"},
        {"400-d.md", "design / cad"}, {"500-e.md", ""},      {"150-f.md", "Other"},
        {"600-g.md", "Design / CAD"}};
    for (auto const& doc : docs)
        write_all(sessions / doc.name, "# Session: " + doc.name + "\n\n## Session Type\n" + doc.type + "\n");

    auto const listed = list_sessions(vorrel.path());
    auto const summary = summarize_sessions(vorrel.path());
    ASSERT_TRUE(listed && summary);
    // Derived from the full listing: the first entry of each text, in order, and how many carry it.
    std::vector<SessionTypeSummary> expected;
    // The listing is newest first, so the first entry met for a text is its newest.
    for (auto const& entry : *listed) {
        auto found = std::find_if(expected.begin(), expected.end(),
                                  [&](auto const& s) { return s.session_type == entry.session_type; });
        if (found == expected.end())
            found = expected.insert(expected.end(),
                                    {.session_type = entry.session_type, .count = 0, .newest = entry});
        ++found->count;
    }
    EXPECT_EQ(*summary, expected);
    ASSERT_EQ(summary->size(), 3u);
    // Design / CAD first appears at 600-g.md and is carried by 100, 300 and 600, giving count 3.
    EXPECT_EQ((*summary)[0].newest.file_name, "600-g.md");
    EXPECT_EQ((*summary)[0].count, 3u);
    EXPECT_EQ((*summary)[1].session_type, "Other") << "an empty type counts as Other";
    // Other counts 200, 150 and the empty 500: 3.
    EXPECT_EQ((*summary)[1].count, 3u);
    EXPECT_EQ((*summary)[2].session_type, "design / cad");

    // A missing folder or a relative path summarizes to nothing rather than failing.
    for (fs::path const& path : {vorrel.path() / "nowhere", fs::path("relative")}) {
        auto const none = summarize_sessions(path);
        ASSERT_TRUE(none) << path;
        EXPECT_TRUE(none->empty()) << path;
    }
}

// A listing remembers what each document gave by its size and time: a document whose size and time are
// those of the last listing (and not from the last two seconds) is not read again. Seen here by rewriting
// one with a title of the same length and putting its old time back.
TEST(ListSessions, ReadsAgainOnlyTheDocumentsWhoseSizeOrTimeMoved) {
    TempFolder vorrel;
    fs::path const sessions = vorrel.path() / "sessions";
    fs::create_directories(sessions);
    // A day back keeps both documents outside the two-second window, so the remembered results
    // apply.
    auto const old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
    auto const write = [&](std::string const& name, std::string const& title, fs::file_time_type time) {
        write_all(sessions / name, "# Session: " + title + "\n\n## Session Type\nTesting / Debugging\n");
        // Setting the time after writing puts back the old one, leaving size as the only sign of a
        // rewrite.
        fs::last_write_time(sessions / name, time);
    };
    auto const titles = [&] {
        std::vector<std::string> out;
        auto const listed = list_sessions(vorrel.path());
        EXPECT_TRUE(listed) << listed.error();
        for (auto const& entry : *listed)
            out.push_back(entry.title);
        return out;
    };
    write("200-a.md", "Alpha one", old_time);
    write("100-b.md", "Bravo one", old_time);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha one", "Bravo one"}));

    write("200-a.md", "Alpha two", old_time);        // same size, same time: taken as unchanged
    write("100-b.md", "Bravo the second", old_time); // another size
    // Alpha one still shows because size and time match the record, while Bravo is read again for
    // its new size.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha one", "Bravo the second"}));

    write("200-a.md", "Alpha two", old_time + std::chrono::seconds(1)); // another time
    // A time one second later is enough to count as changed.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha two", "Bravo the second"}));

    // Changed within the last two seconds, a document is read at every listing, whatever its time says.
    auto const now = fs::file_time_type::clock::now();
    write("200-a.md", "Alpha 333", now);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha 333", "Bravo the second"}));
    write("200-a.md", "Alpha 444", now);
    // Both writes share length and time, yet each new title appears.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha 444", "Bravo the second"}));

    // A document gone is gone from the listing, and one come back is read.
    fs::remove(sessions / "100-b.md");
    // The removed document leaves no remembered entry in the listing.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha 444"}));
    write("100-b.md", "Bravo one", old_time);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha 444", "Bravo one"}));
}

TEST(ListSessions, MissingFolderOrBadPathIsAnEmptyList) {
    TempFolder vorrel;
    // An existing vorrel folder without sessions, a missing folder, an empty path and a relative
    // path all list as empty, unlike create_session, which refuses relative paths.
    for (fs::path const& path :
         {vorrel.path(), vorrel.path() / "nowhere", fs::path(""), fs::path("relative")}) {
        auto const listed = list_sessions(path);
        ASSERT_TRUE(listed) << path;
        EXPECT_TRUE(listed->empty()) << path;
    }
    write_all(vorrel.path() / "sessions", "a file, not a folder");
    auto const listed = list_sessions(vorrel.path());
    ASSERT_FALSE(listed);
    // Only a file standing where the folder should be is an error.
    EXPECT_EQ(listed.error(), "Not a directory");
}

TEST(CitedMedia, EitherFormOfTheEvidenceSectionCitesAFile) {
    std::string const file = "/v/media/pcb/pcb-top.png";
    std::string const host_entry =
        "# Session: A\n\n## Evidence / Media\n\n- [PCB] Top (pcb-top.png)\n  - Caption: "
        "x\n  - Path: " +
        file + "\n";
    struct Case {
        std::string document;
        bool cites;
    };
    // The host form cites through its Path line, the link form through the target in parentheses,
    // indented or not and across CRLF.
    Case const cases[] = {
        {host_entry, true},
        {"## Evidence / Media\r\n- [Top](" + file + ") \u2014 caption\r\n", true},
        {"## Evidence / Media\n  - [Top](" + file + ")\n", true},
        // Another file whose path begins with this one's, or only mentions it.
        {"## Evidence / Media\n- Path: " + file + ".bak\n- [Top](" + file + "x)\n", false},
        // Outside the evidence section a path is text, not a citation.
        {"## Notes\n- Path: " + file + "\n## Evidence / Media\n_No media attached._\n", false},
        {"## Evidence / Media\n- Path: " + file + "\n## Notes\n", true},
        {"", false},
    };
    // A citation must match the whole path, so a .bak suffix or one extra character does not
    // count; a path counts only inside the evidence section, which ends at the next heading.
    for (auto const& c : cases)
        EXPECT_EQ(cites_media(c.document, file), c.cites) << c.document;
    // An empty file path is never cited, even by an empty Path line.
    EXPECT_FALSE(cites_media("## Evidence / Media\n- Path: \n", ""));
}

TEST(CitedMedia, ListsTheCitingSessionsNewestFirst) {
    TempFolder vorrel;
    fs::path const sessions = vorrel.path() / "sessions";
    std::string const file = (vorrel.path() / "media" / "a.png").string();
    write_all(sessions / "100-old.md", "# Session: Old\n\n## Evidence / Media\n- [a](" + file + ")\n");
    write_all(sessions / "200-other.md", "# Session: Other\n\n## Evidence / Media\n_No media attached._\n");
    write_all(sessions / "300-new.md",
              "# Session: New\n\n## Evidence / Media\n- [x] a (a.png)\n  - Path: " + file + "\n");
    // 200-other.md cites nothing and is left out, while both entry forms are found.
    auto const citing = sessions_citing_media(vorrel.path(), file);
    ASSERT_TRUE(citing) << citing.error();
    // Newest first, as in the listing.
    EXPECT_EQ(file_names(*citing), (std::vector<std::string>{"300-new.md", "100-old.md"}));
    EXPECT_EQ((*citing)[0].title, "New");
}

TEST(SessionFile, ReadSaveAndDelete) {
    TempFolder vorrel;
    fs::path const file = vorrel.path() / "sessions" / "100-a.md";
    write_all(file, "old text that is longer than the new one");
    // The saved text replaces the longer old one completely, with no leftover tail.
    ASSERT_TRUE(save_session_file(file, "# Session: A\n"));
    EXPECT_EQ(read_session_file(file).value(), "# Session: A\n");

    // \xC3 opens a two-byte sequence that \x28 does not continue, so the file is invalid UTF-8.
    write_all(vorrel.path() / "sessions" / "bad.md", "\xC3\x28");
    struct ReadCase {
        fs::path path;
        std::string error;
    };
    // A missing file gives the system text for that case, invalid UTF-8 the system text for an
    // illegal byte sequence, a folder Is a directory, and a relative path its own refusal.
    std::vector<ReadCase> const read_cases = {
        {vorrel.path() / "sessions" / "missing.md", testing::system_text(testing::SystemError::MissingFile)},
        {vorrel.path() / "sessions" / "bad.md", "Invalid or incomplete multibyte or wide character"},
        {vorrel.path() / "sessions", "Is a directory"},
        {"sessions/100-a.md", "Session path must be an absolute path."},
    };
    for (auto const& c : read_cases) {
        auto const read = read_session_file(c.path);
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error(), c.error) << c.path;
    }
    auto const save_nowhere = save_session_file(vorrel.path() / "gone" / "x.md", "x");
    ASSERT_FALSE(save_nowhere);
    EXPECT_EQ(save_nowhere.error(), testing::system_text(testing::SystemError::MissingFolder));
    // A relative save is refused too.
    EXPECT_FALSE(save_session_file("x.md", "x"));

    ASSERT_TRUE(delete_session_file(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(delete_session_file(file)) << "a path with nothing there succeeds";
}

TEST(SessionFile, DeleteRefusesAnythingButMd) {
    TempFolder vorrel;
    fs::path const sessions = vorrel.path() / "sessions";
    // Names differing only in case, lacking .md, being .md alone or going on after .md are
    // refused, and the files keep their content.
    for (std::string name : {"100-a.MD", "vorrel.json", "README", ".md", "100-a.md.bak"}) {
        write_all(sessions / name, "keep");
        auto const deleted = delete_session_file(sessions / name);
        ASSERT_FALSE(deleted) << name;
        EXPECT_EQ(deleted.error(), "Refusing to delete non-session file.");
        EXPECT_EQ(read_all(sessions / name), "keep");
    }
    fs::create_directory(sessions / "folder.md");
    auto const folder = delete_session_file(sessions / "folder.md");
    ASSERT_FALSE(folder);
    // A folder with an .md name is refused with the system text and is left in place.
    EXPECT_EQ(folder.error(), "Is a directory");
    EXPECT_TRUE(fs::is_directory(sessions / "folder.md"));
}

} // namespace vorrel::storage
