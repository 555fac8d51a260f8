/*
 * Tests the host side of the page bridge: per-window Bridge objects on one BridgeHost, the
 * CallLanes that run commands on a single writer lane or a reading pool, the AnswerStore that
 * keeps large answers for a later fetch, and the shell operations checked against the window's
 * label. The Host fixture wires a Sandbox's services, the lanes, the answer store and a recording
 * WindowOpener into one BridgeHost, and stores every answered signal by call id. Tests call
 * Bridge::call and then pump Qt events with events_until until that id appears. A Gate holds the
 * writer lane, so a test can see which calls go on while a write is held and which ones wait.
 * Resetting a window's widget ends that window, and the tests use this to check that a closed
 * window gets no answer and leaves no stored answer behind.
 */
#include "commands/command_table.hpp"
#include "host/answers.hpp"
#include "host/bridge.hpp"
#include "host/calls.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/qt_application.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QThread>

#include <future>
#include <gtest/gtest.h>

namespace vorrel::host {

namespace fs = std::filesystem;
using commands::Json;
using testing::Sandbox;

namespace {

using testing::application;
using testing::events_until;

// Keeps each WindowRequest instead of opening a window, so the shell cases can check the width and
// height that were asked for; the bool argument is ignored.
class RecordingWindows final : public WindowOpener {
  public:
    std::vector<WindowRequest> opened;
    void open_window(WindowRequest const& request, bool) override { opened.push_back(request); }
};

// Holds a lane until released: the stand-in for a long command.
class Gate {
  public:
    // Every job handed out shares one future, so all of them block until the single release and
    // then return "{}" as their result text.
    std::function<std::string()> work() {
        return [opened = m_opened.get_future().share()] {
            opened.wait();
            return std::string("{}");
        };
    }
    // A std::promise can be set only once, so a second release would throw std::future_error.
    void release() { m_opened.set_value(); }

  private:
    std::promise<void> m_opened;
};

// A host with its lanes, and the answers each window's bridge gave, by call id.
struct Host {
    // Declared before bridge_host because members are built in declaration order and bridge_host's
    // initializer takes references to box.services, lanes, answers and windows.
    Sandbox box;
    RecordingWindows windows;
    AnswerStore answers;
    CallLanes lanes;
    BridgeHost bridge_host{box.services, lanes, answers, windows};
    // Each entry is the parsed envelope, or {"address": ...} when the answer was stored for
    // fetching; a second answer with the same id overwrites the first.
    std::map<int, Json> answered;
    // Context of every answered connection. As the last member it is destroyed first, which cuts
    // those connections before the answered map and the bridge host go away.
    QObject context;

    // Members are built before this body runs, but widgets are made only later in window(), after
    // the test application exists.
    Host() { application(); }

    // A window and its bridge; answers are recorded while both live.
    std::unique_ptr<QWidget> window(std::string const& label, Bridge** bridge) {
        // The caller owns the widget through the returned pointer, and resetting it is how a test
        // closes the window.
        auto widget = std::make_unique<QWidget>();
        *bridge = new Bridge(bridge_host, QString::fromStdString(label), widget.get(), widget.get());
        QObject::connect(*bridge, &Bridge::answered, &context,
                         [this](int id, QString const& envelope, QString const& address) {
                             // An empty address means the envelope came inline and is parsed here.
                             // Otherwise only the address is kept, so a test can tell a stored
                             // answer from an inline one.
                             answered[id] = address.isEmpty() ? Json::parse(envelope.toStdString())
                                                              : Json{{"address", address.toStdString()}};
                         });
        return widget;
    }

    // Pumps events until this id has an answer and returns events_until's result, which the tests
    // assert on so that a missing answer fails rather than hangs.
    bool answered_by(int id) {
        return events_until([&] { return answered.contains(id); });
    }

    // Puts a gated job on the writer lane with a completion that does nothing, so every write
    // submitted after it queues until gate.release().
    void hold_writer(Gate& gate) {
        lanes.submit(Lane::Writer, gate.work(), &context, [](std::string) {});
    }
};

// Compact JSON text as a QString, the form in which Bridge::call takes its arguments.
QString args(Json const& value) {
    return QString::fromStdString(value.dump());
}

} // namespace

// Eight writes alternate between two owners. Each job raises running, notes the highest value,
// records its start and sleeps, so a most of 1 shows no overlap, started shows arrival order, and
// delivered shows each result reaching its own owner in order.
TEST(CallLanes, WritesFromTwoWindowsRunOneAtATimeInArrivalOrder) {
    application();
    CallLanes lanes;
    QObject first, second;
    std::mutex mutex;
    std::vector<int> started;
    std::vector<std::pair<QObject*, int>> delivered;
    std::atomic<int> running = 0;
    std::atomic<int> most = 0;
    for (int i = 0; i < 8; ++i) {
        QObject* window = i % 2 ? &second : &first;
        lanes.submit(
            Lane::Writer,
            [&, i] {
                // running is incremented before the max is taken, so with one job at a time most
                // stays at 1; a second job running beside it would lift it to 2.
                most = std::max(most.load(), ++running);
                {
                    std::lock_guard const lock(mutex);
                    started.push_back(i);
                }
                // The sleep makes each job last long enough that a job running beside it would
                // surely find running already raised.
                QThread::msleep(15);
                --running;
                return std::to_string(i);
            },
            window, [&, window](std::string text) { delivered.emplace_back(window, std::stoi(text)); });
    }
    ASSERT_TRUE(events_until([&] { return delivered.size() == 8; }));
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(delivered[static_cast<std::size_t>(i)], std::make_pair(i % 2 ? &second : &first, i));
}

// Every file below the folder, with its content and time: what a command that only reads must leave alone.
std::map<fs::path, std::pair<std::string, fs::file_time_type>> snapshot(fs::path const& folder) {
    std::map<fs::path, std::pair<std::string, fs::file_time_type>> out;
    // Folders get an empty content but keep their time, so a folder made, removed or touched also
    // changes the snapshot.
    for (auto const& entry : fs::recursive_directory_iterator(folder))
        out[entry.path()] = {entry.is_regular_file() ? testing::read_all(entry.path()) : std::string(),
                             entry.last_write_time()};
    return out;
}

TEST(Bridge, ReadsAreAnsweredWhileAWriteRunsChangeNothingAndWritesWaitTheirTurn) {
    Host host;
    fs::path const vorrel = host.box.root() / "arm";
    fs::path const session = vorrel / "sessions" / "note.md";
    auto const succeeded = [&](std::string_view name, std::string const& arguments) {
        return commands::call_envelope(host.box.services, name, arguments).starts_with(R"({"ok":true)");
    };
    ASSERT_TRUE(succeeded("create_vorrel", R"({"name":"arm","kind":"robot"})"));
    testing::write_all(session, "# Note\n");
    // These setup calls go straight through call_envelope, not through a bridge, and they run
    // before the snapshot, so what they write is part of the state that the reads must leave
    // unchanged.
    ASSERT_TRUE(succeeded("generate_context_pack", Json({{"path", vorrel.string()}}).dump()));
    auto const before = snapshot(host.box.home.path());

    Bridge* a = nullptr;
    Bridge* b = nullptr;
    auto window_a = host.window("vorrel-arm-1", &a);
    auto window_b = host.window("vorrel-arm-2", &b);
    Gate gate;
    // From here on the writer is held, so the save_start_here below waits, while reads from the
    // other window must still be answered.
    host.hold_writer(gate);
    a->call(1, "save_start_here",
            args({{"path", vorrel.string()},
                  {"goal", "g"},
                  {"stage", "s"},
                  {"problem", "p"},
                  {"constraints", "c"},
                  {"nextAction", "n"}}));
    // Every reading command of the table is answered from the pool while the writer is held, and succeeds.
    int id = 10;
    for (auto const& signature : commands::command_signatures()) {
        if (signature.access != commands::Access::Read)
            continue;
        // These two commands take a file path, and every other reading command takes the vorrel
        // folder.
        bool const names_file = signature.name == "read_session_file" || signature.name == "open_file";
        // Every key the command declares, the path a real one, the other texts a word and numbers a count.
        Json arguments = Json::object();
        for (auto const& argument : signature.arguments)
            arguments[std::string(argument.key)] =
                argument.type == commands::ArgumentType::Number ? Json(5) : Json("x");
        // Set after the loop, so it overrides the "x" that the loop gave a declared path key.
        arguments["path"] = (names_file ? session : vorrel).string();
        // id is pre-incremented from 10, so the first reading command is call 11.
        b->call(++id, QString::fromUtf8(signature.name.data(), static_cast<qsizetype>(signature.name.size())),
                args(arguments));
        ASSERT_TRUE(host.answered_by(id)) << signature.name;
        EXPECT_TRUE(host.answered[id]["ok"].get<bool>())
            << signature.name << ": " << host.answered[id].dump();
    }
    // id above 11 means at least two reading commands ran, so the loop was not over an empty or
    // nearly empty set.
    EXPECT_GT(id, 11);
    EXPECT_EQ(snapshot(host.box.home.path()), before) << "a reading command changed a file";
    // Call 1 is still unanswered: the save has not run because the gated job holds the writer.
    EXPECT_FALSE(host.answered.contains(1)) << "a write ran beside another";
    EXPECT_FALSE(fs::exists(vorrel / "notes" / "project-direction.md"));

    // Once released, the queued save runs and answers with a null value, and only then does the
    // direction note exist.
    gate.release();
    ASSERT_TRUE(host.answered_by(1));
    EXPECT_EQ(host.answered[1], Json({{"ok", true}, {"value", nullptr}}));
    EXPECT_TRUE(fs::exists(vorrel / "notes" / "project-direction.md"));
}

TEST(Bridge, AWindowClosedMidCommandLosesNothingAndGetsNoAnswer) {
    Host host;
    fs::path const session = host.box.root() / "arm" / "sessions" / "long.md";
    ASSERT_EQ(commands::call_envelope(host.box.services, "create_vorrel", R"({"name":"arm","kind":"robot"})")
                  .rfind(R"({"ok":true)", 0),
              0u);
    // 3 MiB of content, a save large enough to write far more than one small block.
    std::string const content(3 * 1024 * 1024, 'x');

    Bridge* bridge = nullptr;
    auto window = host.window("vorrel-arm-1", &bridge);
    Gate gate;
    host.hold_writer(gate);
    // The save queues behind the gate, and its window is destroyed before the writer is let go.
    bridge->call(1, "save_session_file", args({{"path", session.string()}, {"content", content}}));
    window.reset();
    gate.release();

    // The writer is one thread: once a later write is answered, the closed window's save has run.
    Bridge* other = nullptr;
    auto other_window = host.window("vorrel-arm-2", &other);
    other->call(2, "save_start_here",
                args({{"path", (host.box.root() / "arm").string()},
                      {"goal", "g"},
                      {"stage", "s"},
                      {"problem", "p"},
                      {"constraints", "c"},
                      {"nextAction", "n"}}));
    ASSERT_TRUE(host.answered_by(2));
    // The closed window's save still wrote the whole 3 MiB.
    EXPECT_EQ(testing::read_all(session), content);
    // Delivers any answer for call 1 that is still queued, so the check below does not pass just
    // because an event had not been handled yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(host.answered.contains(1));
}

TEST(Bridge, LargeAnswersAreFetchedOnceAndDroppedWithTheirWindow) {
    Host host;
    // A low threshold, so that small fixtures cross it.
    host.bridge_host.streamed_from = 64;
    // With streamed_from at 64, only answers above that size go to the AnswerStore as an address;
    // smaller ones stay inline.
    fs::path const vorrel = host.box.root() / "arm";
    ASSERT_EQ(commands::call_envelope(host.box.services, "create_vorrel", R"({"name":"arm","kind":"robot"})")
                  .rfind(R"({"ok":true)", 0),
              0u);
    std::string content;
    // Each line has quotes, a two-byte é, a backslash and a newline, all things that JSON escapes:
    // 17 bytes times 20 is 340, plus 7 for "# Big\n\n", 347 bytes in all, well above 64.
    for (int i = 0; i < 20; ++i)
        content += "\"quoted\" caf\u00e9\\ \n";
    testing::write_all(vorrel / "sessions" / "1700000000-big.md", "# Big\n\n" + content);
    testing::write_all(vorrel / "sessions" / "1700000001-small.md", "hi");

    Bridge* bridge = nullptr;
    auto window = host.window("vorrel-arm-1", &bridge);
    // Calls 1 and 2 read the same big file so that two answers get stored. Call 3 gives a bool,
    // call 4 a two-byte text and call 5 a listing.
    bridge->call(1, "read_session_file",
                 args({{"path", (vorrel / "sessions" / "1700000000-big.md").string()}}));
    bridge->call(2, "read_session_file",
                 args({{"path", (vorrel / "sessions" / "1700000000-big.md").string()}}));
    bridge->call(3, "start_here_exists", args({{"path", vorrel.string()}}));
    bridge->call(4, "read_session_file",
                 args({{"path", (vorrel / "sessions" / "1700000001-small.md").string()}}));
    bridge->call(5, "list_sessions", args({{"path", vorrel.string()}}));
    for (int id = 1; id <= 5; ++id)
        ASSERT_TRUE(host.answered_by(id)) << id;
    EXPECT_EQ(host.answered[3], Json({{"ok", true}, {"value", false}})) << "a small answer travels inline";
    EXPECT_EQ(host.answered[4], Json({{"ok", true}, {"value", "hi"}}))
        << "a small text travels in its envelope";

    auto const name_of = [&](int id) {
        auto const address = QString::fromStdString(host.answered[id]["address"].get<std::string>());
        EXPECT_TRUE(address.startsWith("app://localhost/answer/")) << address.toStdString();
        return address.mid(address.lastIndexOf('/') + 1);
    };
    // A text answer is served bare, byte for byte, with nothing to unescape.
    auto const text = host.answers.take(name_of(1));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->kind, AnswerStore::Kind::BareText);
    EXPECT_EQ(text->text.toStdString(), "# Big\n\n" + content);
    // take removes the answer, so asking for the same name again gives nothing.
    EXPECT_FALSE(host.answers.take(name_of(1))) << "an answer is served once";
    // Any other answer is served as its envelope.
    auto const listing = host.answers.take(name_of(5));
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->kind, AnswerStore::Kind::Envelope);
    auto const envelope = Json::parse(listing->text.toStdString());
    EXPECT_TRUE(envelope["ok"].get<bool>());
    // The listing holds the two session files written above.
    EXPECT_EQ(envelope["value"].size(), 2U);

    // Calls 1 and 5 were taken and calls 3 and 4 came inline, so the one answer left is call 2's
    // copy of the big file.
    EXPECT_EQ(host.answers.size(), 1U);
    window.reset();
    EXPECT_EQ(host.answers.size(), 0U) << "the window's unfetched answer went with it";
}

// select_and_copy_media opens a file dialog. The checks are that it lives on the GUI thread, has
// the caller's window as parent, is window-modal, and holds the writer lane while reads go on.
TEST(Bridge, TheFileDialogOpensOnTheGuiThreadOwnedByTheCallerAndHoldsOnlyWrites) {
    Host host;
    fs::path const vorrel = host.box.root() / "arm";
    ASSERT_EQ(commands::call_envelope(host.box.services, "create_vorrel", R"({"name":"arm","kind":"robot"})")
                  .rfind(R"({"ok":true)", 0),
              0u);
    testing::write_all(host.box.home.path() / "shot.png", "png");

    Bridge* bridge = nullptr;
    auto window = host.window("vorrel-arm-1", &bridge);
    window->show();
    bridge->call(1, "select_and_copy_media", args({{"path", vorrel.string()}, {"category", "Photos"}}));
    QFileDialog* dialog = nullptr;
    // The dialog is found as a child of this window, which also shows that it was parented to the
    // caller.
    ASSERT_TRUE(events_until([&] { return (dialog = window->findChild<QFileDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), "Attach Evidence / Media");

    // While it is open a read is answered and a write waits behind it.
    bridge->call(2, "save_start_here",
                 args({{"path", vorrel.string()},
                       {"goal", "g"},
                       {"stage", "s"},
                       {"problem", "p"},
                       {"constraints", "c"},
                       {"nextAction", "n"}}));
    // Call 2, a write, was sent first. Call 3, a read, still gets answered, with an empty media
    // list, while the pick holds the writer.
    bridge->call(3, "list_media", args({{"path", vorrel.string()}}));
    ASSERT_TRUE(host.answered_by(3));
    EXPECT_EQ(host.answered[3], Json({{"ok", true}, {"value", Json::array()}}));
    EXPECT_FALSE(host.answered.contains(2));

    // As a user would: the file's name typed into the dialog's name field, then accepted.
    auto* name_field = dialog->findChild<QLineEdit*>("fileNameEdit");
    // fileNameEdit is the object name of the name field in Qt's own dialog widget; the assertion
    // stops the test if no such field is found.
    ASSERT_NE(name_field, nullptr);
    name_field->setText(QString::fromStdString((host.box.home.path() / "shot.png").string()));
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, which checks the names given
    ASSERT_TRUE(host.answered_by(1));
    ASSERT_TRUE(host.answered[1]["ok"].get<bool>()) << host.answered[1].dump();
    EXPECT_EQ(host.answered[1]["value"][0]["file_name"], "shot.png");
    // The save waits for the pick to end, so it is answered only after call 1.
    ASSERT_TRUE(host.answered_by(2));
    EXPECT_TRUE(fs::exists(vorrel / "notes" / "project-direction.md"));
}

TEST(Bridge, AWindowClosedWithItsDialogOpenCancelsThePick) {
    Host host;
    fs::path const vorrel = host.box.root() / "arm";
    ASSERT_EQ(commands::call_envelope(host.box.services, "create_vorrel", R"({"name":"arm","kind":"robot"})")
                  .rfind(R"({"ok":true)", 0),
              0u);
    Bridge* bridge = nullptr;
    auto window = host.window("vorrel-arm-1", &bridge);
    window->show();
    bridge->call(1, "select_and_copy_media", args({{"path", vorrel.string()}, {"category", "Photos"}}));
    ASSERT_TRUE(events_until([&] { return window->findChild<QFileDialog*>() != nullptr; }));
    // Destroys the window while its dialog is still open, which ends the pick with no file chosen.
    window.reset();

    // The writer goes on to the next write once the cancelled pick has ended.
    Bridge* other = nullptr;
    auto other_window = host.window("vorrel-arm-2", &other);
    other->call(3, "save_start_here",
                args({{"path", vorrel.string()},
                      {"goal", "g"},
                      {"stage", "s"},
                      {"problem", "p"},
                      {"constraints", "c"},
                      {"nextAction", "n"}}));
    // Call 3 getting an answer shows that the writer lane was freed. No answer for call 1 and no
    // photos folder show that the pick was dropped and nothing was copied.
    ASSERT_TRUE(host.answered_by(3));
    EXPECT_FALSE(host.answered.contains(1));
    EXPECT_FALSE(fs::exists(vorrel / "media" / "photos"));
}

TEST(Bridge, ShellOperationsAreDecodedFromTheirRecordAndCheckedByWindow) {
    struct Case {
        std::string label;
        std::string name;
        std::string arguments;
        std::string answer; // the envelope's error, or "" for a window opened
        int width = 0;
        int height = 0;
    };
    // The second case asks for 50 by 20000 and gets 200 by 10000, so sizes are clamped to a range.
    // The third gives a width as text and gets the 800 by 600 default with no error.
    std::vector<Case> const cases = {
        {"main", "shell:create_window", R"({"label":"vorrel-a-1","title":"A","url":"/#vorrel?name=a"})", "",
         800, 600},
        {"vorrel-a-1", "shell:create_window",
         R"({"label":"vorrel-b-1","title":"B","url":"/","width":50,"height":20000})", "", 200, 10000},
        {"main", "shell:create_window", R"({"label":"x","title":"X","url":"/","width":"wide"})", "", 800,
         600},
        {"main", "shell:create_window", R"({"label":"x","url":"/"})",
         "invalid args `title` for command `shell:create_window`: missing required key title"},
        {"main", "shell:create_window", R"({"label":"x","title":1,"url":"/"})",
         "invalid args `title` for command `shell:create_window`: invalid type: number, expected a string"},
        {"main", "shell:create_window", R"({"label":"x","title":"X","url":"https://example.com/"})",
         "A window can only show the app's own page."},
        {"main", "shell:create_window", "[1]",
         "invalid args for command `shell:create_window`: the arguments must be one JSON object"},
        {"other", "shell:create_window", R"({"label":"x","title":"X","url":"/"})",
         "shell:create_window not allowed on window other"},
        {"main", "shell:open_url", R"({"url":"https://example.com/"})",
         "shell:open_url not allowed on window main"},
        {"main", "shell:close_window", "{}", "shell:close_window not allowed on window main"},
    };
    Host host;
    int id = 0;
    for (auto const& c : cases) {
        Bridge* bridge = nullptr;
        auto window = host.window(c.label, &bridge);
        // Cleared for each case, so the size checks see only this case's request.
        host.windows.opened.clear();
        bridge->call(++id, QString::fromStdString(c.name), QString::fromStdString(c.arguments));
        // Checked with no event pumping: a shell operation answers within the call itself.
        ASSERT_TRUE(host.answered.contains(id)) << "a shell operation answers on the GUI thread at once";
        auto const& answer = host.answered[id];
        if (c.answer.empty()) {
            EXPECT_EQ(answer, Json({{"ok", true}, {"value", nullptr}})) << c.arguments;
            ASSERT_EQ(host.windows.opened.size(), 1U) << c.arguments;
            EXPECT_EQ(host.windows.opened[0].width, c.width) << c.arguments;
            EXPECT_EQ(host.windows.opened[0].height, c.height) << c.arguments;
        } else {
            EXPECT_EQ(answer, Json({{"ok", false}, {"error", c.answer}})) << c.arguments;
            EXPECT_TRUE(host.windows.opened.empty()) << c.arguments;
        }
    }
}

} // namespace vorrel::host
