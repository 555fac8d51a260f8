/*
 * Tests LiveWatch, which watches a vorrel's folders, or the workspace root, on behalf of windows
 * registered as QObject owners, and tells each window through its listener which kinds of part
 * changed, once per quiet period. The watch is set up in two steps: watch registers the folder,
 * then the media tree is walked on another thread until settled() is true, and the tests wait for
 * that before changing files. Counters (system_watches, watched_folders) and polling() expose the
 * state. write_started and write_ended bracket a window's own writes so that only the other
 * windows hear of them. A WatchedChanges witness reports a change mark per folder only while every
 * change is being seen, and Bridge connects all of this to commands and pages.
 */
#include "commands/command_table.hpp"
#include "host/answers.hpp"
#include "host/bridge.hpp"
#include "host/calls.hpp"
#include "host/live_watch.hpp"
#include "storage/workspace.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/qt_application.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>

namespace vorrel::host {

namespace fs = std::filesystem;
using testing::Sandbox;

namespace {

using testing::application;
using testing::events_until;

// The condition is never true, so events run for the whole time; this catches a late or second
// notice.
void events_for(int milliseconds) {
    events_until([] { return false; }, milliseconds);
}

// Binary mode plus the given mode: trunc by default replaces the file, app appends to it as an
// in-place edit would.
void write(fs::path const& file, std::string const& text, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream(file, std::ios::binary | mode) << text;
}

// What one window was told, each notice as the kinds' names.
struct Told {
    std::vector<std::vector<std::string>> notices;
    // The listener captures this, so a Told must outlive the watch that uses it.
    LiveWatch::Listener listener() {
        return [this](ChangeKinds kinds) { notices.push_back(change_kind_names(kinds)); };
    }
};

using Names = std::vector<std::string>;

// A vorrel with its parts, made by the core as the program makes it.
struct Fixture {
    Sandbox box;
    fs::path vorrel;
    // A real vorrel made by storage, resolved with fs::canonical, and given one media subfolder
    // and one session. The tests pass this resolved path to watch and to the change queries.
    Fixture() {
        application();
        auto const created = storage::create_vorrel(box.environment, "Alpha", "");
        EXPECT_TRUE(created.has_value());
        vorrel = fs::canonical(created->path);
        fs::create_directories(vorrel / "media" / "photos");
        write(vorrel / "sessions" / "one.md", "# One\n");
    }
};

} // namespace

// Each case gets a fresh vorrel and watcher. After the first notice it waits a further 300 ms, so
// the expectation of exactly one notice with one kind also rules out a second notice.
TEST(LiveWatch, EachKindOfChangeIsToldAsItsPart) {
    struct Case {
        char const* what;
        std::function<void(fs::path const&)> change;
        Names told;
    };
    std::vector<Case> const cases{
        {"a session written in place, as an editor saves",
         [](auto const& v) { write(v / "sessions" / "one.md", "more\n", std::ios::app); },
         {"sessions"}},
        {"a session added", [](auto const& v) { write(v / "sessions" / "two.md", "# Two\n"); }, {"sessions"}},
        {"a session deleted", [](auto const& v) { fs::remove(v / "sessions" / "one.md"); }, {"sessions"}},
        {"the direction replaced by a rename",
         [](auto const& v) {
             // The direction note is replaced by renaming a temporary file over it, and it is told
             // as "direction", never as a separate note file.
             write(v / "notes" / "d.tmp", "x");
             fs::rename(v / "notes" / "d.tmp", v / "notes" / "project-direction.md");
         },
         {"direction"}},
        {"the descriptor",
         [](auto const& v) { write(v / "vorrel.json", "{}", std::ios::app); },
         {"descriptor"}},
        {"a media file deep in the tree",
         [](auto const& v) { write(v / "media" / "photos" / "a.png", "png"); },
         {"media"}},
        {"a media file's metadata",
         [](auto const& v) { write(v / "media" / "photos" / "a.png.json", "{}"); },
         {"media"}},
        {"the sessions folder removed whole",
         [](auto const& v) { fs::remove_all(v / "sessions"); },
         {"sessions"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture;
        LiveWatch live;
        QObject window;
        Told told;
        live.watch(&window, fixture.vorrel, WatchedFolder::Vorrel, told.listener());
        ASSERT_TRUE(events_until([&] { return live.settled(); }));
        c.change(fixture.vorrel);
        ASSERT_TRUE(events_until([&] { return !told.notices.empty(); }));
        events_for(300);
        EXPECT_EQ(told.notices, std::vector<Names>{c.told});
    }
}

TEST(LiveWatch, ABurstIsToldOnceWithItsKindsInOrder) {
    Fixture fixture;
    LiveWatch live;
    QObject window;
    Told told;
    live.watch(&window, fixture.vorrel, WatchedFolder::Vorrel, told.listener());
    ASSERT_TRUE(events_until([&] { return live.settled(); }));
    // Files of a folder the vorrel does not show are no news.
    write(fixture.vorrel / "README.md", "changed");
    // The readme sits outside every part, so after 400 ms there is still no notice.
    events_for(400);
    EXPECT_TRUE(told.notices.empty());

    // 500 files of every part, in the order a sync might bring them; a new media folder among them.
    write(fixture.vorrel / "vorrel.json", "{}", std::ios::app);
    fs::create_directories(fixture.vorrel / "media" / "new");
    // 480 sessions, 19 media files and the two single files make 500 writes, with the descriptor
    // written first.
    for (int i = 0; i < 480; ++i)
        write(fixture.vorrel / "sessions" / ("s" + std::to_string(i) + ".md"), "# S\n");
    for (int i = 0; i < 19; ++i)
        write(fixture.vorrel / "media" / "new" / ("m" + std::to_string(i) + ".png"), "png");
    write(fixture.vorrel / "notes" / "project-direction.md", "x", std::ios::app);
    ASSERT_TRUE(events_until([&] { return !told.notices.empty(); }));
    events_for(400);
    // One notice holds all four kinds, in the order sessions, media, direction, descriptor,
    // whatever order the writes came in.
    EXPECT_EQ(told.notices, (std::vector<Names>{{"sessions", "media", "direction", "descriptor"}}));

    // The folder that came with the burst is watched too.
    told.notices.clear();
    write(fixture.vorrel / "media" / "new" / "late.png", "png");
    ASSERT_TRUE(events_until([&] { return !told.notices.empty(); }));
    EXPECT_EQ(told.notices, std::vector<Names>{{"media"}});

    // A tree moved in whole is watched at every depth, once its folders are walked.
    fs::create_directories(fixture.box.home.path() / "tree" / "a" / "b");
    fs::rename(fixture.box.home.path() / "tree", fixture.vorrel / "media" / "tree");
    // Nine system watches: the vorrel, sessions, notes, media and photos, plus new, tree, tree/a
    // and tree/a/b.
    ASSERT_TRUE(events_until([&] { return live.settled() && live.system_watches() == 9u; }));
    told.notices.clear();
    events_for(300);
    write(fixture.vorrel / "media" / "tree" / "a" / "b" / "deep.png", "png");
    ASSERT_TRUE(events_until([&] { return !told.notices.empty(); }));
    EXPECT_EQ(told.notices, std::vector<Names>{{"media"}});
}

TEST(LiveWatch, ASaveIsToldAfterTheShortQuietAndABurstAfterTheLongOne) {
    using namespace std::chrono_literals;
    // Quiets far apart, so the one a change waited for shows on a loaded machine.
    WatchOptions const options{.first_quiet = 20ms, .quiet = 2500ms, .longest = 20s};
    Fixture fixture;
    LiveWatch live(options);
    QObject window;
    Told told;
    live.watch(&window, fixture.vorrel, WatchedFolder::Vorrel, told.listener());

    // A save as editors make it: a temporary file renamed over the document.
    write(fixture.vorrel / "sessions" / "one.md.tmp", "# One, saved\n");
    fs::rename(fixture.vorrel / "sessions" / "one.md.tmp", fixture.vorrel / "sessions" / "one.md");
    // Told within 1500 ms, far less than the 2500 ms quiet, so the single save used the 20 ms
    // wait.
    EXPECT_TRUE(events_until([&] { return !told.notices.empty(); }, 1500));
    EXPECT_EQ(told.notices, std::vector<Names>{{"sessions"}});

    // More files than a save touches: told once, when they are over.
    told.notices.clear();
    for (int i = 0; i < 20; ++i)
        write(fixture.vorrel / "sessions" / ("b" + std::to_string(i) + ".md"), "# B\n");
    // Twenty files mark a burst: after 1500 ms still nothing, and the notice comes only after the
    // long quiet.
    events_for(1500);
    EXPECT_TRUE(told.notices.empty());
    ASSERT_TRUE(events_until([&] { return !told.notices.empty(); }));
    events_for(300);
    EXPECT_EQ(told.notices, std::vector<Names>{{"sessions"}});
}

TEST(LiveWatch, AWindowsOwnWriteIsToldOnlyToTheOthers) {
    Fixture fixture;
    LiveWatch live;
    QObject writer, other;
    Told writer_told, other_told;
    live.watch(&writer, fixture.vorrel, WatchedFolder::Vorrel, writer_told.listener());
    live.watch(&other, fixture.vorrel, WatchedFolder::Vorrel, other_told.listener());

    // Changes made between write_started and write_ended are told to the other windows but not to
    // the writer.
    live.write_started(&writer);
    write(fixture.vorrel / "sessions" / "saved.md", "# Saved\n");
    live.write_ended(&writer);
    ASSERT_TRUE(events_until([&] { return !other_told.notices.empty(); }));
    events_for(300);
    EXPECT_EQ(other_told.notices, std::vector<Names>{{"sessions"}});
    EXPECT_TRUE(writer_told.notices.empty());

    // Once its write is over, a change by anyone else is news to it again.
    write(fixture.vorrel / "sessions" / "outside.md", "# Outside\n");
    ASSERT_TRUE(events_until([&] { return !writer_told.notices.empty(); }));
    EXPECT_EQ(writer_told.notices, std::vector<Names>{{"sessions"}});
}

TEST(LiveWatch, TheWindowWhoseCommandWroteIsNotToldItsEcho) {
    // Through the bridge, as the page saves: one window's create_session reaches the other window only.
    Fixture fixture;
    AnswerStore answers;
    CallLanes lanes;
    LiveWatch live;
    struct NoWindows final : WindowOpener {
        void open_window(WindowRequest const&, bool) override {}
    } windows;
    BridgeHost host{fixture.box.services, lanes, answers, windows};
    // With live set, the bridges watch through it and bracket their commands' writes as their own.
    host.live = &live;
    Bridge saving(host, "vorrel-a", nullptr), watching(host, "vorrel-b", nullptr);
    std::vector<QStringList> saving_told, watching_told;
    QObject::connect(&saving, &Bridge::changed,
                     [&](QStringList const& kinds) { saving_told.push_back(kinds); });
    QObject::connect(&watching, &Bridge::changed,
                     [&](QStringList const& kinds) { watching_told.push_back(kinds); });
    bool answered = false;
    QObject::connect(&saving, &Bridge::answered, [&](int, QString const& envelope, QString const&) {
        answered = true;
        EXPECT_TRUE(envelope.contains(QStringLiteral("\"ok\":true"))) << envelope.toStdString();
    });
    auto const path = QString::fromStdString(fixture.vorrel.string());
    saving.watch(path);
    watching.watch(path);
    saving.call(1, QStringLiteral("create_session"),
                QString::fromStdString(commands::Json{{"path", fixture.vorrel.string()},
                                                      {"title", "Saved"},
                                                      {"sessionType", "Other"},
                                                      {"fields", commands::Json::array()},
                                                      {"media", commands::Json::array()}}
                                           .dump()));
    // Waits both for the answer and for the other window's notice, since either may come first.
    ASSERT_TRUE(events_until([&] { return answered && !watching_told.empty(); }));
    events_for(300);
    EXPECT_EQ(watching_told, std::vector<QStringList>{{QStringLiteral("sessions")}});
    EXPECT_TRUE(saving_told.empty());

    // A path outside the workspace watches nothing.
    auto const outside = fixture.box.home.path() / "elsewhere";
    fs::create_directories(outside / "sessions");
    // One folder even though two bridges watch it: windows on the same vorrel share it.
    EXPECT_EQ(live.watched_folders(), 1u);
    watching.watch(QString::fromStdString(outside.string()));
    saving.unwatch();
    // Zero after the other bridge moved to a path outside the workspace and saving let go, so the
    // new watch call released the earlier folder and added nothing.
    EXPECT_EQ(live.watched_folders(), 0u);
}

TEST(LiveWatch, WatchingStopsWithTheLastWindowOnTheFolder) {
    Fixture fixture;
    LiveWatch live;
    Told first_told, second_told;
    {
        QObject first, second;
        live.watch(&first, fixture.vorrel, WatchedFolder::Vorrel, first_told.listener());
        live.watch(&second, fixture.vorrel, WatchedFolder::Vorrel, second_told.listener());
        // The media tree's folders are walked on the other thread, never while the window waits.
        EXPECT_FALSE(live.settled());
        ASSERT_TRUE(events_until([&] { return live.settled(); }));
        // The vorrel, its sessions, notes and media folders and the one media subfolder.
        EXPECT_EQ(live.system_watches(), 5u);
        // With one window left, the folder is still watched, and only the remaining window is told
        // of the new session.
        live.unwatch(&first);
        EXPECT_EQ(live.watched_folders(), 1u);
        write(fixture.vorrel / "sessions" / "two.md", "# Two\n");
        ASSERT_TRUE(events_until([&] { return !second_told.notices.empty(); }));
        EXPECT_TRUE(first_told.notices.empty());
        live.unwatch(&second);
    }
    // Both owners are gone, so no folder or system watch remains and later writes bring no notice.
    EXPECT_EQ(live.watched_folders(), 0u);
    EXPECT_EQ(live.system_watches(), 0u);
    second_told.notices.clear();
    write(fixture.vorrel / "sessions" / "three.md", "# Three\n");
    events_for(400);
    EXPECT_TRUE(second_told.notices.empty());
}

TEST(LiveWatch, AtTheWatchLimitTheFoldersArePolledAndThatIsSaidOnce) {
    Fixture fixture;
    auto const second_vorrel =
        fs::canonical(storage::create_vorrel(fixture.box.environment, "Beta", "")->path);
    // Two watches: the vorrel and its sessions folder; its notes folder is one too many.
    LiveWatch live(WatchOptions{.poll_every = std::chrono::milliseconds(100), .watch_limit = 2});
    QObject window, other;
    Told told, other_told;
    ::testing::internal::CaptureStderr();
    live.watch(&window, fixture.vorrel, WatchedFolder::Vorrel, told.listener());
    live.watch(&other, second_vorrel, WatchedFolder::Vorrel, other_told.listener());
    std::string const said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(live.polling(fixture.vorrel));
    EXPECT_TRUE(live.polling(second_vorrel));
    EXPECT_EQ(live.system_watches(), 0u);
    // The limit message appears, and its first and last positions match, so it was printed once
    // for the two folders.
    EXPECT_NE(said.find("limit of file watches"), std::string::npos) << said;
    EXPECT_EQ(said.find("limit of file watches"), said.rfind("limit of file watches")) << said;
    // The polls' first look, on the other thread, is what later ones compare with.
    EXPECT_FALSE(live.settled());
    ASSERT_TRUE(events_until([&] { return live.settled(); }));

    write(fixture.vorrel / "sessions" / "one.md", "longer now\n", std::ios::app);
    write(fixture.vorrel / "media" / "photos" / "b.png", "png");
    ASSERT_TRUE(events_until([&] { return !told.notices.empty(); }));
    events_for(400);
    // One notice for both kinds, and only the window whose vorrel changed is told.
    EXPECT_EQ(told.notices, (std::vector<Names>{{"sessions", "media"}}));
    EXPECT_TRUE(other_told.notices.empty());

    // Polled, a window's own write is still its own.
    told.notices.clear();
    // write_started and write_ended keep the writer from being told even when its folder is
    // polled.
    live.write_started(&window);
    write(fixture.vorrel / "notes" / "project-direction.md", "x", std::ios::app);
    live.write_ended(&window);
    events_for(400);
    EXPECT_TRUE(told.notices.empty());
}

TEST(LiveWatch, VouchesForAFolderOnlyWhileItSeesEveryChange) {
    Fixture fixture;
    WatchedChanges changes;
    std::optional<platform::ChangeMark> seen;
    {
        LiveWatch live({}, nullptr, &changes);
        QObject window;
        Told told;
        // No mark before the watch, and none right after it, until the media tree is walked and
        // settled.
        EXPECT_EQ(changes.changes_seen(fixture.vorrel), std::nullopt);
        live.watch(&window, fixture.vorrel, WatchedFolder::Vorrel, told.listener());
        // Its media tree is not watched yet.
        EXPECT_EQ(changes.changes_seen(fixture.vorrel), std::nullopt);
        ASSERT_TRUE(events_until([&] { return live.settled(); }));
        seen = changes.changes_seen(fixture.vorrel);
        ASSERT_TRUE(seen);
        events_for(100);
        // With no change, the mark stays the same.
        EXPECT_EQ(changes.changes_seen(fixture.vorrel), seen);

        // A change waiting to be read makes it unsure; once read, the count has moved. A file of no part
        // the windows show (a starting note, the readme) counts too.
        for (auto const& file : {fs::path("sessions") / "one.md", fs::path("README.md")}) {
            SCOPED_TRACE(file.string());
            write(fixture.vorrel / file, "more\n", std::ios::app);
            // A change not yet read makes the mark unknown; after the events are handled it comes
            // back different from before.
            EXPECT_EQ(changes.changes_seen(fixture.vorrel), std::nullopt);
            events_for(50);
            auto const now = changes.changes_seen(fixture.vorrel);
            ASSERT_TRUE(now);
            EXPECT_NE(now, seen);
            seen = now;
        }
        // A folder that came in is walked before the count is sure again.
        fs::create_directories(fixture.box.home.path() / "tree" / "a");
        fs::rename(fixture.box.home.path() / "tree", fixture.vorrel / "media" / "tree");
        // The moved-in tree must be walked before a mark is given again, so the test waits for
        // both conditions.
        ASSERT_TRUE(events_until([&] { return live.settled() && changes.changes_seen(fixture.vorrel); }));
        EXPECT_NE(changes.changes_seen(fixture.vorrel), seen);
        seen = changes.changes_seen(fixture.vorrel);

        // Let go and watched again, the folder gets a number it never had: what changed while nobody
        // watched must not pass for the state an index was last compared at.
        live.unwatch(&window);
        EXPECT_EQ(changes.changes_seen(fixture.vorrel), std::nullopt);
        live.watch(&window, fixture.vorrel, WatchedFolder::Vorrel, told.listener());
        ASSERT_TRUE(events_until([&] { return live.settled(); }));
        auto const again = changes.changes_seen(fixture.vorrel);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->watcher, seen->watcher);
        EXPECT_GT(again->changes, seen->changes);
    }
    // The watcher is gone.
    EXPECT_EQ(changes.changes_seen(fixture.vorrel), std::nullopt);

    // Polled folders are never vouched for.
    LiveWatch polled(WatchOptions{.poll_every = std::chrono::milliseconds(100), .watch_limit = 1}, nullptr,
                     &changes);
    QObject window;
    Told told;
    ::testing::internal::CaptureStderr();
    polled.watch(&window, fixture.vorrel, WatchedFolder::Vorrel, told.listener());
    (void)::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(events_until([&] { return polled.settled(); }));
    EXPECT_TRUE(polled.polling(fixture.vorrel));
    EXPECT_EQ(changes.changes_seen(fixture.vorrel), std::nullopt);
}

TEST(LiveWatch, AWindowsSearchAsksTheWitnessWhatChanged) {
    struct Asked final : platform::ChangeWitness {
        mutable std::atomic<int> times = 0;
        std::optional<platform::ChangeMark> changes_seen(fs::path const&) const override {
            ++times;
            return std::nullopt;
        }
    } witness;
    Fixture fixture;
    // Set before the BridgeHost is made from these services, so the search command sees this
    // witness.
    fixture.box.services.changes = &witness;
    AnswerStore answers;
    CallLanes lanes;
    struct NoWindows final : WindowOpener {
        void open_window(WindowRequest const&, bool) override {}
    } windows;
    BridgeHost host{fixture.box.services, lanes, answers, windows};
    Bridge window(host, "vorrel-a", nullptr);
    QString answer;
    QObject::connect(&window, &Bridge::answered,
                     [&](int, QString const& envelope, QString const&) { answer = envelope; });
    window.call(
        1, QStringLiteral("search_vorrel"),
        QString::fromStdString(
            commands::Json{{"path", fixture.vorrel.string()}, {"query", "one"}, {"limit", 5}}.dump()));
    ASSERT_TRUE(events_until([&] { return !answer.isEmpty(); }));
    EXPECT_TRUE(answer.contains(QStringLiteral("one.md"))) << answer.toStdString();
    // One search asked the witness exactly once.
    EXPECT_EQ(witness.times, 1);
}

TEST(LiveWatch, TheWorkspaceListFollowsVorrelFolders) {
    Fixture fixture;
    LiveWatch live;
    QObject launcher;
    Told told;
    auto const root = fs::canonical(fixture.box.root());
    // Watching the workspace root as the launcher reports "vorrels" when a folder under it is
    // made, renamed or removed.
    live.watch(&launcher, root, WatchedFolder::Workspace, told.listener());
    std::vector<std::function<void()>> const changes{
        [&] { fs::create_directories(root / "Gamma"); },
        [&] { fs::rename(root / "Gamma", root / "Delta"); },
        [&] { fs::remove_all(root / "Delta"); },
    };
    for (auto const& change : changes) {
        told.notices.clear();
        change();
        ASSERT_TRUE(events_until([&] { return !told.notices.empty(); }));
        EXPECT_EQ(told.notices, std::vector<Names>{{"vorrels"}});
    }
    // What changes inside a vorrel is not a change of the list.
    told.notices.clear();
    // A session written inside a vorrel brings no notice to the launcher's workspace watch.
    write(fixture.vorrel / "sessions" / "two.md", "# Two\n");
    events_for(400);
    EXPECT_TRUE(told.notices.empty());
}

} // namespace vorrel::host
