/*
 * Tests the search_vorrel command end to end on a small vorrel that Fixture builds in a sandbox:
 * sessions, media with and without metadata, a direction document and a CAD note. Fixture::search
 * calls the command through the sandbox's services with a JSON path, query and limit, and found
 * reduces each hit to "kind:title". The cases cover the query language, result fields and excerpt
 * marks, files edited behind the index's back, a change witness that limits comparison to starting
 * notes, where the index file lives, rebuilding an unusable index, concurrent searches, and
 * refused arguments and paths.
 */
#include "commands/command_table.hpp"
#include "platform/fs.hpp"
#include "search/search_index.hpp"
#include "storage/direction.hpp"
#include "storage/media_metadata.hpp"
#include "storage/media_store.hpp"
#include "storage/session_format.hpp"
#include "storage/session_store.hpp"
#include "storage/workspace_scope.hpp"
#include "tests/support/command_calls.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace vorrel::search {

namespace {

namespace fs = std::filesystem;
using commands::Json;
using testing::Sandbox;
using testing::text_of;
using testing::write_all;

// Renders a session with a single Notes section and writes it under the file name the renderer
// chose, returning that path so tests can rewrite or delete the file.
fs::path write_session(fs::path const& vorrel, std::string_view title, std::int64_t seconds,
                       std::string_view type, std::string_view notes) {
    auto const rendered = storage::render_session(title, seconds, type, {{"Notes", std::string(notes)}}, {});
    fs::path const file = vorrel / "sessions" / rendered.file_name;
    write_all(file, rendered.text);
    return file;
}

// A small vorrel with something of every kind.
struct Fixture {
    // Members are initialised in declaration order, so box must come first: vorrel is built from
    // its root, and each session member writes its file as it is initialised.
    Sandbox box;
    fs::path vorrel = box.root() / "arm";
    fs::path horn = write_session(vorrel, "Servo horn fit", 1700000100, "Build / Assembly",
                                  "Printed the horn in PETG. The café résumé was fine.");
    fs::path bracket = write_session(vorrel, "Bracket redesign", 1700000200, "Design",
                                     "Moved the servo mount 4 mm; the horn clears now.");
    fs::path nozzle = write_session(vorrel, "Nozzle clog", 1700000300, "Test", "It was cleaned twice.");
    fs::path gearbox = write_session(vorrel, "Gearbox", 1700000400, "Design", "Picked the ratio.");
    fs::path wiring = write_session(vorrel, "Wiring", 1700000500, "Build / Assembly",
                                    "The gearbox motor wiring was redone.");
    // model and spool are only paths here; the constructor writes the files.
    fs::path model = vorrel / "media" / "photos" / "1700000000" / "horn_v2.stl";
    fs::path spool = vorrel / "media" / "photos" / "1700000000" / "spool.jpg";

    Fixture() {
        // The direction fields are what a search for "torque" finds; next_action carries a heading
        // and a list item.
        EXPECT_TRUE(storage::save_start_here(vorrel, {.goal = "Lift 2 kg",
                                                      .stage = "Frame",
                                                      .problem = "Torque budget too tight",
                                                      .constraints = "Cheap",
                                                      .next_action = "### Active\n- [High] Cut plates\n"}));
        write_all(model, "solid horn");
        // The model gets a display name and caption from its metadata; spool gets none and is
        // found under its file stem.
        EXPECT_TRUE(storage::write_media_metadata(model, {"Horn photo", "Horn after sanding"}));
        write_all(spool, "jpeg");
        write_all(vorrel / "cad" / "CAD_NOTES.md", "# CAD NOTES\n\nFreeCAD assembly of the arm.\n");
    }

    // The outer layer of call_command's answer is unwrapped here; what is returned is the
    // command's own result, the JSON array of hits or its error.
    Result<Json> search(std::string_view query, std::uint64_t limit = 20) {
        auto answer =
            testing::call_command(box.services, "search_vorrel",
                                  Json{{"path", text_of(vorrel)}, {"query", query}, {"limit", limit}}.dump());
        return *answer;
    }

    // "kind:title" of each result, best first.
    std::vector<std::string> found(std::string_view query) {
        auto const answer = search(query);
        // A failed search is reported here and leaves the list empty, so the caller's comparison
        // fails as well.
        EXPECT_TRUE(answer) << query << ": " << answer.error();
        std::vector<std::string> out;
        if (answer)
            for (auto const& hit : *answer)
                out.push_back(hit["kind"].get<std::string>() + ":" + hit["title"].get<std::string>());
        return out;
    }
};

// The code points of `text` from `start` to `end`.
std::string code_points(std::string const& text, std::uint32_t start, std::uint32_t end) {
    // Counts code points by the bytes that begin one, any byte not of the form 10xxxxxx;
    // continuation bytes follow their lead byte in or out. For "café" with start 1 and end 3: c
    // makes point 1 and is not kept, a makes 2 and f makes 3, both kept, then the lead byte of é
    // finds point 3 at end and stops, giving "af".
    std::string out;
    std::uint32_t point = 0;
    for (char c : text) {
        bool const begins = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (begins && point++ >= end)
            break;
        if (point > start)
            out.push_back(c);
    }
    return out;
}

} // namespace

TEST(SearchVorrel, QueriesUsersExpect) {
    Fixture f;
    // Any compares the hits as sets by sorting both sides; Exact also checks the ranking.
    enum class Order { Any, Exact };
    struct Case {
        std::string_view query;
        std::vector<std::string> found;
        Order order = Order::Any;
    };
    std::string const horn = "session:Servo horn fit";
    std::string const bracket = "session:Bracket redesign";
    // A query that ends in a space is complete; without one the last word is taken as a prefix
    // still being typed, so "serv" finds what "serv " does not.
    Case const cases[] = {
        // Every word required, in any order.
        {"servo horn", {horn, bracket}},
        {"horn servo ", {horn, bracket}},
        {"servo petg ", {horn}},
        {"servo missing ", {}},
        // Phrases.
        {R"("servo mount")", {bracket}},
        {R"("mount servo")", {}},
        // Prefixes, written and as the last word is typed.
        {"serv*", {horn, bracket}},
        {"serv", {horn, bracket}},
        {"serv ", {}},
        // Stemming: the word in the document is another form.
        {"printing ", {horn}},
        {"cleaning ", {"session:Nozzle clog"}},
        // Case and accents.
        {"CAFE RESUME ", {horn}},
        {"Café résumé", {horn}},
        // What the search language would refuse is searched as words.
        {R"("servo horn)", {horn, bracket}},
        {"(servo", {horn, bracket}},
        {"horn OR ", {}},
        {"servo NOT ", {}},
        {"(servo) horn ", {horn, bracket}},
        {R"(")", {}},
        {"* - ^", {}},
        // Every kind of file.
        {"torque", {"direction:Project direction"}},
        {"sanding", {"media:Horn photo"}},
        {"photo", {"media:Horn photo"}},
        {"stl ", {"media:Horn photo"}},
        {"spool", {"media:spool"}},
        {"freecad", {"note:CAD_NOTES.md"}},
        // A session's type is found; its document's scaffolding (headings, the timestamp) is not.
        {"assembly ", {horn, "session:Wiring", "note:CAD_NOTES.md"}},
        {"timestamp ", {}},
        {"1700000100 ", {}},
        {"notes ", {"note:CAD_NOTES.md"}},
        // A word in the title ranks above the same word in the body.
        {"gearbox ", {"session:Gearbox", "session:Wiring"}, Order::Exact},
    };
    for (auto const& c : cases) {
        auto found = f.found(c.query);
        auto expected = c.found;
        // Sorting both lists makes ties in ranking irrelevant for Any cases.
        if (c.order == Order::Any) {
            std::sort(found.begin(), found.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(found, expected) << c.query;
    }
}

// Each hit must agree with what list_sessions and list_media report for the same path, so a result
// can be opened as the listing would open it.
TEST(SearchVorrel, ResultsCarryTheListingsPathsAndMarkedExcerpts) {
    Fixture f;
    auto const sessions = storage::list_sessions(f.vorrel);
    ASSERT_TRUE(sessions);
    auto const media = storage::list_media(f.vorrel);
    ASSERT_TRUE(media);
    std::map<std::string, std::string> listed; // path -> what the listing says of it
    for (auto const& s : *sessions)
        listed[s.path] = s.title + "|" + std::to_string(s.timestamp) + "|" + s.session_type;
    for (auto const& m : *media)
        listed[m.path] = m.display_name + "|" + std::to_string(m.timestamp) + "|";

    for (std::string_view query : {"cafe resume", "servo", "sanding", "spool"}) {
        auto const answer = f.search(query);
        ASSERT_TRUE(answer) << answer.error();
        ASSERT_FALSE(answer->empty()) << query;
        for (auto const& hit : *answer) {
            auto const path = hit["path"].get<std::string>();
            ASSERT_TRUE(listed.contains(path)) << path;
            EXPECT_EQ(listed[path], hit["title"].get<std::string>() + "|" +
                                        std::to_string(hit["timestamp"].get<std::uint64_t>()) + "|" +
                                        hit["session_type"].get<std::string>());
            // An excerpt is one line: no line breaks, tabs or the mark bytes, which are given
            // separately as offsets.
            EXPECT_EQ(hit["excerpt"].get<std::string>().find_first_of("\n\t\r\x01\x02"), std::string::npos);
            EXPECT_EQ(hit["excerpt"].get<std::string>().find("Timestamp"), std::string::npos) << query;
        }
    }

    auto const accented = f.search("CAFE RESUME ");
    ASSERT_TRUE(accented);
    ASSERT_EQ(accented->size(), 1u);
    auto const& hit = (*accented)[0];
    std::vector<std::string> marked;
    // Each mark is a start and end in code points of the excerpt; cutting with them must give the
    // accented words, even though the query was written without accents.
    for (auto const& mark : hit["marks"])
        marked.push_back(code_points(hit["excerpt"].get<std::string>(), mark[0].get<std::uint32_t>(),
                                     mark[1].get<std::uint32_t>()));
    EXPECT_EQ(marked, (std::vector<std::string>{"café", "résumé"}));

    auto const direction = f.search("torque");
    ASSERT_TRUE(direction);
    ASSERT_EQ(direction->size(), 1u);
    // The direction document has no time or type, so timestamp is 0 and session_type is empty.
    EXPECT_EQ((*direction)[0]["path"], text_of(storage::direction_document_path(f.vorrel)));
    EXPECT_EQ((*direction)[0]["timestamp"], 0);
    EXPECT_EQ((*direction)[0]["session_type"], "");

    // "horn" matches several files; the limit of 1 caps the hits.
    auto const limited = f.search("horn", 1);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->size(), 1u);
}

TEST(SearchVorrel, FollowsFilesChangedBehindItsBack) {
    Fixture f;
    ASSERT_EQ(f.found("servo ").size(), 2u);

    // Edited with a plain write, another size.
    write_all(f.bracket, storage::render_session("Bracket redesign", 1700000200, "Design",
                                                 {{"Notes", "Moved the stepper mount."}}, {})
                             .text);
    EXPECT_EQ(f.found("stepper"), std::vector<std::string>{"session:Bracket redesign"});
    EXPECT_EQ(f.found("servo "), std::vector<std::string>{"session:Servo horn fit"});

    // The same size, and a time that moved.
    auto const same_size = [&](std::string_view word) {
        return storage::render_session("Nozzle clog", 1700000300, "Test", {{"Notes", std::string(word)}}, {})
            .text;
    };
    // Each same_size text has the same byte count, so the size cannot show the change; moving the
    // modification time must.
    write_all(f.nozzle, same_size("alpha"));
    testing::set_modified_seconds(f.nozzle, 1600000000);
    EXPECT_EQ(f.found("alpha"), std::vector<std::string>{"session:Nozzle clog"});
    write_all(f.nozzle, same_size("omega"));
    testing::set_modified_seconds(f.nozzle, 1600000001);
    EXPECT_EQ(f.found("omega"), std::vector<std::string>{"session:Nozzle clog"});

    // The same size and the very same time: a file changed just now is read again until it is older.
    auto const now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    write_all(f.nozzle, same_size("gamma"));
    // A time in the current second marks a file as possibly still being written, so it is read on
    // every search; a second write with the same size and time is still seen.
    testing::set_modified_seconds(f.nozzle, now);
    EXPECT_EQ(f.found("gamma"), std::vector<std::string>{"session:Nozzle clog"});
    write_all(f.nozzle, same_size("delta"));
    testing::set_modified_seconds(f.nozzle, now);
    EXPECT_EQ(f.found("delta"), std::vector<std::string>{"session:Nozzle clog"});
    // The earlier word is gone, so the reread replaced the document rather than adding one.
    EXPECT_TRUE(f.found("gamma").empty());

    // Added, and deleted.
    write_session(f.vorrel, "Late entry", 1700000900, "Other", "Zeppelin sketch.");
    EXPECT_EQ(f.found("zeppelin"), std::vector<std::string>{"session:Late entry"});
    fs::remove(f.horn);
    // The only session with "printed" was deleted, so the stemmed query finds nothing.
    EXPECT_TRUE(f.found("printing ").empty());

    // A caption edited, a media file deleted, the direction rewritten.
    EXPECT_TRUE(storage::write_media_metadata(f.model, {"Horn photo", "Horn after polishing"}));
    EXPECT_EQ(f.found("polishing"), std::vector<std::string>{"media:Horn photo"});
    // The old caption's word disappears with the edit rather than staying beside the new one.
    EXPECT_TRUE(f.found("sanding").empty());
    fs::remove(f.spool);
    EXPECT_TRUE(f.found("spool").empty());
    EXPECT_TRUE(storage::save_start_here(
        f.vorrel, {.goal = "Hover", .stage = "", .problem = "", .constraints = "", .next_action = ""}));
    EXPECT_EQ(f.found("hover"), std::vector<std::string>{"direction:Project direction"});
    EXPECT_TRUE(f.found("torque").empty());
}

TEST(SearchVorrel, EveryFileOfALargeVorrelIsFoundUnderItsOwnName) {
    // Enough files that they are read on the index's reading thread, first all new, then all changed.
    Fixture f;
    // With 150 sessions and 150 media, 300 files change at once, on top of the fixture's.
    constexpr int count = 150;
    auto const word = [](char const* stem, int i) { return std::string(stem) + std::to_string(1000 + i); };
    std::vector<fs::path> sessions, media;
    for (int i = 0; i < count; ++i) {
        sessions.push_back(write_session(f.vorrel, "Entry " + std::to_string(i), 1710000000 + i, "Other",
                                         "Notes with " + word("alpha", i) + "."));
        media.push_back(f.vorrel / "media" / "photos" / "1710000000" / (word("shot", i) + ".jpg"));
        write_all(media.back(), "jpeg");
        EXPECT_TRUE(
            storage::write_media_metadata(media.back(), {"Shot " + std::to_string(i), word("caption", i)}));
    }
    // Older than the clock's last tick, so each search after the first reads nothing again.
    auto const settled = [&] {
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            testing::set_modified_seconds(sessions[i], 1600000000);
            // The metadata file is backdated, not the media file, since the caption is read from
            // it.
            testing::set_modified_seconds(storage::media_metadata_path(media[i]), 1600000000);
        }
    };
    settled();
    auto const each_found = [&](char const* session_stem, char const* media_stem) {
        // The first, the last, and others between, in the reading thread's order and out of it.
        for (int const i : {0, 1, 63, 64, 65, 97, 128, count - 2, count - 1}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(f.found(word(session_stem, i)),
                      std::vector<std::string>{"session:Entry " + std::to_string(i)});
            EXPECT_EQ(f.found(word(media_stem, i)),
                      std::vector<std::string>{"media:Shot " + std::to_string(i)});
        }
    };
    each_found("alpha", "caption");

    // Titles and timestamps stay; only the notes and captions change.
    for (int i = 0; i < count; ++i) {
        write_all(sessions[static_cast<std::size_t>(i)],
                  storage::render_session("Entry " + std::to_string(i), 1710000000 + i, "Other",
                                          {{"Notes", "Rewritten as " + word("beta", i) + "."}}, {})
                      .text);
        EXPECT_TRUE(storage::write_media_metadata(media[static_cast<std::size_t>(i)],
                                                  {"Shot " + std::to_string(i), word("label", i)}));
    }
    // settled puts back the very same old time, so time alone does not show these files changed.
    settled();
    each_found("beta", "label");
    // The old words must be gone from every rewritten file, not just the new words added.
    EXPECT_TRUE(f.found(word("alpha", 7)).empty());
    EXPECT_TRUE(f.found(word("caption", 7)).empty());
}

TEST(SearchVorrel, LooksOnlyAtTheStartingNotesWhileAWitnessSawNoChange) {
    struct Witness final : platform::ChangeWitness {
        // The witness answers the same mark whichever folder it is asked about.
        std::optional<platform::ChangeMark> seen = platform::ChangeMark{7, 1};
        std::optional<platform::ChangeMark> changes_seen(fs::path const&) const override { return seen; }
    } witness;
    Fixture f;
    // The services used by search now consult this witness.
    f.box.services.changes = &witness;
    auto const rewrite = [&](std::string_view word) {
        write_all(f.gearbox, storage::render_session("Gearbox", 1700000400, "Design",
                                                     {{"Notes", "Picked the " + std::string(word) + "."}}, {})
                                 .text);
    };
    // This first search compares every file and records mark {7, 1}.
    ASSERT_EQ(f.found("ratio"), std::vector<std::string>{"session:Gearbox"});

    // Vouched for: a session changed behind the witness's back is not looked at, a starting note is.
    rewrite("pinion");
    write_all(f.vorrel / "cad" / "CAD_NOTES.md", "# CAD NOTES\n\nOnshape sketch of the arm.\n");
    // The session was rewritten but the witness still says {7, 1}, so it is not compared; the CAD
    // note, a starting note, is.
    EXPECT_TRUE(f.found("pinion").empty());
    EXPECT_EQ(f.found("onshape"), std::vector<std::string>{"note:CAD_NOTES.md"});

    // Once the witness saw a change, or cannot say, every file is compared again; so too when another
    // watcher (another run of the desktop program) gives the same count.
    witness.seen = platform::ChangeMark{7, 2};
    // The mark moved to {7, 2}, so every file is compared again.
    EXPECT_EQ(f.found("pinion"), std::vector<std::string>{"session:Gearbox"});
    // With no answer at all, every search compares every file.
    witness.seen.reset();
    rewrite("sprocket");
    EXPECT_EQ(f.found("sprocket"), std::vector<std::string>{"session:Gearbox"});
    // The count 2 equals that of the earlier {7, 2}, yet a different first field still counts as a
    // change.
    witness.seen = platform::ChangeMark{8, 2};
    rewrite("idler");
    EXPECT_EQ(f.found("idler"), std::vector<std::string>{"session:Gearbox"});

    // The mark of the last full comparison replaced the one before it, and holds while the witness stays.
    rewrite("belt");
    // The idler search recorded {8, 2}, and the witness still says so, so the rewrite goes unseen.
    EXPECT_TRUE(f.found("belt").empty());

    // An index made again from nothing is built from the files, whatever the witness says.
    auto const index = index_file(f.box.environment, fs::canonical(f.vorrel));
    ASSERT_TRUE(index);
    // With the index file deleted, the next search builds from the files even though the mark is
    // unchanged.
    fs::remove(*index);
    EXPECT_EQ(f.found("belt"), std::vector<std::string>{"session:Gearbox"});
}

TEST(SearchVorrel, KeepsItsIndexInTheCacheFolderOnly) {
    Fixture f;
    // Every path under home with its size, 0 for folders, so any file the search created or grew
    // would show as a difference.
    std::map<std::string, std::uintmax_t> before;
    for (auto const& entry : fs::recursive_directory_iterator(f.box.home.path()))
        before[text_of(entry.path())] = entry.is_regular_file() ? entry.file_size() : 0;
    ASSERT_FALSE(f.found("servo").empty());
    std::map<std::string, std::uintmax_t> after;
    for (auto const& entry : fs::recursive_directory_iterator(f.box.home.path()))
        after[text_of(entry.path())] = entry.is_regular_file() ? entry.file_size() : 0;
    EXPECT_EQ(after, before);

    auto const real = platform::canonical_path(f.vorrel);
    ASSERT_TRUE(real);
    auto const file = index_file(f.box.environment, *real);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->parent_path(), f.box.cache.path() / "project-vorrel" / "search");
    // The name is 16 characters followed by ".sqlite".
    EXPECT_EQ(text_of(file->filename()).size(), 16u + std::string(".sqlite").size());
    EXPECT_TRUE(fs::is_regular_file(*file));
}

// A damaged index, one of another version or another vorrel's, is built again and never reported.
TEST(SearchVorrel, RebuildsAnIndexItCannotUse) {
    // Runs SQL on the index file directly through sqlite, outside the command.
    auto const set_pragma = [](fs::path const& file, char const* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(text_of(file).c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    struct Case {
        std::string_view name;
        std::function<void(fs::path const&)> damage;
    };
    Case const cases[] = {
        {"not a database", [](fs::path const& file) { write_all(file, std::string(8192, 'x')); }},
        {"cut short",
         [](fs::path const& file) {
             std::string bytes = testing::read_all(file);
             write_all(file, bytes.substr(0, bytes.size() / 2));
         }},
        {"pages overwritten",
         [](fs::path const& file) {
             std::string bytes = testing::read_all(file);
             // Overwrites 60 bytes, 20 into each 4096-byte block from the second onward; the first
             // 4096 bytes are left alone.
             for (std::size_t at = 4096; at + 100 < bytes.size(); at += 4096)
                 std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 20, 60, '\x7f');
             write_all(file, bytes);
         }},
        {"empty", [](fs::path const& file) { write_all(file, ""); }},
        {"another version", [&](fs::path const& file) { set_pragma(file, "PRAGMA user_version = 99"); }},
        {"another vorrel",
         [&](fs::path const& file) {
             // The meta table's vorrel row names the folder the index belongs to; pointing it
             // elsewhere must make the index unusable.
             set_pragma(file, "UPDATE meta SET value = '/elsewhere' WHERE key = 'vorrel'");
         }},
        {"a folder's worth of nothing",
         [&](fs::path const& file) {
             // Drops the content tables and resets the schema version to 0.
             set_pragma(file, "DROP TABLE docs; DROP TABLE files; PRAGMA user_version = 0");
         }},
    };
    for (auto const& c : cases) {
        // A fresh Fixture for each case, so each damage starts from a good, just-built index.
        Fixture f;
        ASSERT_EQ(f.found("servo ").size(), 2u) << c.name;
        auto const file = index_file(f.box.environment, *platform::canonical_path(f.vorrel));
        ASSERT_TRUE(file && fs::is_regular_file(*file)) << c.name;
        c.damage(*file);
        // A change since, which only a rebuilt index can know.
        write_session(f.vorrel, "Late entry", 1700000900, "Other", "Zeppelin servo.");
        // Three hits only if the rebuilt index also read the session written after the damage.
        EXPECT_EQ(f.found("servo ").size(), 3u) << c.name;
        EXPECT_EQ(f.found("zeppelin"), std::vector<std::string>{"session:Late entry"}) << c.name;
    }
}

TEST(SearchVorrel, SearchesAtOnceFromSeveralThreads) {
    Fixture f;
    // Counted across threads, so the main thread can check that no answer failed or came back
    // empty.
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 15; ++i) {
                // Both words match fixture sessions whatever extras are added, so an empty answer
                // is a failure.
                auto const answer = f.search(t == 0 ? "servo" : "horn");
                if (!answer || answer->empty())
                    ++failures;
            }
        });
    // Meanwhile the files change, so the searches also write.
    for (int i = 0; i < 15; ++i)
        write_session(f.vorrel, "Extra " + std::to_string(i), 1700001000 + i, "Other", "servo horn extra");
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    // After all threads, every extra written during the searches is found.
    EXPECT_EQ(f.found("servo horn extra ").size(), 15u);
}

TEST(SearchVorrel, RefusesWhatEveryCommandRefuses) {
    Fixture f;
    fs::path const outside = f.box.home.path() / "elsewhere" / "arm";
    // A vorrel under home/elsewhere, outside the workspace the command accepts.
    write_session(outside, "Secret servo", 1700000100, "Other", "servo");
    auto const answer =
        testing::call_command(f.box.services, "search_vorrel",
                              Json{{"path", text_of(outside)}, {"query", "servo"}, {"limit", 5}}.dump());
    ASSERT_TRUE(answer && !*answer);
    EXPECT_TRUE(answer->error().starts_with(storage::outside_workspace_text)) << answer->error();

    struct Case {
        Json limit;
        std::string problem;
    };
    // A negative, a fractional and a string limit, each refused with the text shown.
    Case const limits[] = {
        {Json(-1), "invalid value: -1, expected a whole number, zero or more"},
        {Json(2.5), "invalid value: 2.5, expected a whole number, zero or more"},
        {Json("5"), "invalid type: string, expected a number"},
    };
    for (auto const& c : limits) {
        auto const refused = testing::call_command(
            f.box.services, "search_vorrel",
            Json{{"path", text_of(f.vorrel)}, {"query", "servo"}, {"limit", c.limit}}.dump());
        ASSERT_TRUE(refused && !*refused);
        EXPECT_EQ(refused->error(), commands::invalid_argument_text("search_vorrel", "limit", c.problem));
    }
    // 1.0 is a whole number and is accepted as a limit of 1.
    auto const whole =
        testing::call_command(f.box.services, "search_vorrel",
                              Json{{"path", text_of(f.vorrel)}, {"query", "servo"}, {"limit", 1.0}}.dump());
    ASSERT_TRUE(whole && *whole);
    EXPECT_EQ((*whole)->size(), 1u);
}

TEST(SearchVorrel, RefusesAFolderThatLeadsOutOfTheWorkspace) {
    // Skipped where symbolic links cannot be made.
    VORREL_SKIP_WITHOUT_LINKS();
    Fixture f;
    fs::path const outside = f.box.home.path() / "elsewhere";
    write_session(outside, "Secret servo", 1700000100, "Other", "servo");
    fs::remove_all(f.vorrel / "sessions");
    // The vorrel itself is inside the workspace, but its sessions folder is a link to one outside;
    // the search must refuse rather than read through it.
    fs::create_directory_symlink(outside / "sessions", f.vorrel / "sessions");
    auto const answer = f.search("secret");
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with(storage::outside_workspace_text)) << answer.error();
}

} // namespace vorrel::search
