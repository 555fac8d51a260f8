/*
 * Tests for the vorrel workspace storage: where the workspace root lies, how create_vorrel slugs a
 * name and writes a folder tree with two files, how existing_vorrel and list_vorrels read records
 * back or fall back to one built from the folder, how sort_by_name orders records, and how path
 * and subfolder input is checked. Each test builds a fresh Sandbox and passes its environment to
 * the storage calls, so box.root() is the root those calls work under. Results are tested for
 * success first; failures are then compared against exact error strings.
 */
#include "storage/session_store.hpp"
#include "storage/workspace.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace vorrel::storage {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;
using testing::write_all;

// HOME unset and HOME with a 0xFF byte, which is never valid UTF-8, both fail with the same
// message.
TEST(WorkspaceRoot, IsHomeProjectsVorrelsOrTheUserProfileError) {
    Sandbox box;
    EXPECT_EQ(*workspace_root(box.environment), box.root());
    for (std::optional<std::string> home :
         {std::optional<std::string>{}, std::optional<std::string>{"\xFF/x"}}) {
        // A fresh FakeEnvironment has no HOME, so the empty optional checks the unset case.
        testing::FakeEnvironment environment;
        if (home)
            environment.values["HOME"] = *home;
        auto const root = workspace_root(environment);
        ASSERT_FALSE(root);
        EXPECT_EQ(root.error(), "Could not find USERPROFILE directory.");
    }
}

TEST(CreateVorrel, WritesTheTreeAndBothFilesByteForByte) {
    Sandbox box;
    // The spaces around the name must stay in name and in the README heading, while the slug trims
    // them, lower-cases the letters and turns the inner space into a hyphen: "  Robot Arm  "
    // becomes "robot-arm".
    auto const vorrel = create_vorrel(box.environment, "  Robot Arm  ", "CAD");
    ASSERT_TRUE(vorrel) << vorrel.error();
    fs::path const folder = box.root() / "robot-arm";
    EXPECT_EQ(vorrel->name, "  Robot Arm  ");
    EXPECT_EQ(vorrel->slug, "robot-arm");
    EXPECT_EQ(vorrel->kind, "CAD");
    EXPECT_EQ(vorrel->path, folder.string());
    for (auto const subfolder : vorrel_subfolders)
        EXPECT_TRUE(fs::is_directory(folder / subfolder)) << subfolder;

    // The descriptor is indented by two spaces, keeps the key order name, slug, kind, path and has
    // no final newline. The path goes through nlohmann's dump, so the expected escaping matches
    // the folder text on any platform.
    EXPECT_EQ(read_all(folder / "vorrel.json"), "{\n"
                                                "  \"name\": \"  Robot Arm  \",\n"
                                                "  \"slug\": \"robot-arm\",\n"
                                                "  \"kind\": \"CAD\",\n"
                                                "  \"path\": " +
                                                    nlohmann::json(testing::text_of(folder)).dump() + "\n}");
    // The heading is "# " followed by the untrimmed name, which is why three spaces follow the
    // hash.
    EXPECT_EQ(
        read_all(folder / "README.md"),
        "#   Robot Arm  \n\nProject vorrel workspace.\n\n## Type\n\nCAD\n\n## Purpose\n\n"
        "This vorrel contains the project files, sessions, notes, media, decisions, issues, exports, and AI "
        "context for this project.\n");
}

// The raw-string patterns show that quote, backslash and tab are escaped while "Ünï" is written as
// plain UTF-8.
TEST(CreateVorrel, EscapesJsonAndKeepsAnEmptyType) {
    Sandbox box;
    auto const vorrel = create_vorrel(box.environment, "Quote \"q\" back\\slash Ünï\ttab", "");
    ASSERT_TRUE(vorrel);
    auto const json = read_all(box.root() / vorrel->slug / "vorrel.json");
    EXPECT_NE(json.find(R"("name": "Quote \"q\" back\\slash Ünï\ttab")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("kind": "",)"), std::string::npos);
    auto const readme = read_all(box.root() / vorrel->slug / "README.md");
    // An empty kind still writes the Type section, which leaves four newlines in a row.
    EXPECT_NE(readme.find("## Type\n\n\n\n## Purpose"), std::string::npos);
}

// On Windows every name below meets the system as UTF-16; a slip through the ANSI code page would garble
// "’" and "Ü" in the stored record, the folder listing and the file names.
TEST(CreateVorrel, NamesOutsideAsciiRoundTripThroughCreateListAndRead) {
    Sandbox box;
    std::string const name = "\u00dcber Box\u2019s";
    auto const created = create_vorrel(box.environment, name, "CAD \u00dc");
    ASSERT_TRUE(created) << created.error();
    // Only a–z and 0–9 survive into the slug: "Ü" is dropped, and the space and "’" each become a
    // hyphen, so "Über Box’s" gives "ber-box-s".
    EXPECT_EQ(created->slug, "ber-box-s");
    // This folder has no descriptor, so listing must build its record from the folder name alone.
    fs::create_directories(box.root() / testing::path_of("\u00dcber\u2019s-bench"));

    auto const listed = list_vorrels(box.environment);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    // A missing slug yields a default Vorrel, so the comparison below fails cleanly instead of
    // dereferencing end().
    auto const by_slug = [&](std::string const& slug) {
        auto const found =
            std::find_if(listed->begin(), listed->end(), [&](auto const& v) { return v.slug == slug; });
        return found == listed->end() ? Vorrel{} : *found;
    };
    EXPECT_EQ(by_slug("ber-box-s"), *created);
    EXPECT_EQ(by_slug("\u00dcber\u2019s-bench"),
              (Vorrel{"\u00dcber\u2019s bench", "\u00dcber\u2019s-bench", "Unknown",
                      testing::text_of(box.root() / testing::path_of("\u00dcber\u2019s-bench"))}));

    fs::path const vorrel = testing::path_of(created->path);
    fs::path const document = vorrel / "sessions" / testing::path_of("1700000000-\u00dcber\u2019s.md");
    ASSERT_TRUE(save_session_file(document, "# Session: \u00dcber\u2019s fit\n"));
    auto const sessions = list_sessions(vorrel);
    ASSERT_TRUE(sessions) << sessions.error();
    ASSERT_EQ(sessions->size(), 1u);
    // The title is the text after "# Session: " on the heading line.
    EXPECT_EQ((*sessions)[0].title, "\u00dcber\u2019s fit");
    EXPECT_EQ((*sessions)[0].file_name, "1700000000-\u00dcber\u2019s.md");
    EXPECT_EQ((*sessions)[0].path, testing::text_of(document));
    EXPECT_EQ(read_session_file(testing::path_of((*sessions)[0].path)).value(),
              "# Session: \u00dcber\u2019s fit\n");
}

TEST(CreateVorrel, RefusesAnEmptySlugAndCreatesNothing) {
    // Each case gets its own Sandbox, so the check on Projects below shows that a rejected name is
    // refused before any folder is made.
    std::string const no_letters =
        "Vorrel name needs at least one letter a\u2013z or digit 0\u20139 for its folder name.";
    std::pair<std::string, std::string> const cases[] = {
        {"", "Vorrel name cannot be empty."},
        {"   ", "Vorrel name cannot be empty."},
        {"?!.,", no_letters},
        {"éàü", no_letters},
        {"\u0420\u043e\u0431\u043e\u0442-\u043f\u0430\u0443\u043a", no_letters},
    };
    for (auto const& [name, error] : cases) {
        Sandbox box;
        auto const vorrel = create_vorrel(box.environment, name, "x");
        ASSERT_FALSE(vorrel) << name;
        EXPECT_EQ(vorrel.error(), error) << name;
        EXPECT_FALSE(fs::exists(box.home.path() / "Projects"));
    }
}

TEST(CreateVorrel, KeepsWhatAnExistingFolderHolds) {
    Sandbox box;
    write_all(box.root() / "rover" / "cad" / "chassis.FCStd", "model");
    write_all(box.root() / "rover" / "vorrel.json", "{\"name\":\"old\"}");
    auto const vorrel = create_vorrel(box.environment, "Rover", "Robot");
    ASSERT_TRUE(vorrel);
    EXPECT_EQ(read_all(box.root() / "rover" / "cad" / "chassis.FCStd"), "model");
    EXPECT_NE(read_all(box.root() / "rover" / "vorrel.json").find("\"name\": \"Rover\""), std::string::npos);
}

TEST(ExistingVorrel, AnswersTheRecordOfTheFolderACreateWouldUse) {
    Sandbox box;
    // A name with no folder gives a successful empty answer and creates nothing.
    auto none = existing_vorrel(box.environment, "Hexapod Walker Mk2");
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(*none);
    EXPECT_FALSE(fs::exists(box.root() / "hexapod-walker-mk2"));

    auto const created = create_vorrel(box.environment, "Hexapod Walker Mk2", "Robot");
    ASSERT_TRUE(created);
    // Another spelling of the same folder name finds the vorrel as created, and changes nothing.
    auto const found = existing_vorrel(box.environment, "HEXAPOD walker mk2!");
    ASSERT_TRUE(found && *found);
    EXPECT_EQ(**found, *created);
    EXPECT_NE(read_all(box.root() / "hexapod-walker-mk2" / "vorrel.json").find("\"Robot\""),
              std::string::npos);

    // A folder without a usable descriptor answers the record the launcher lists it with.
    fs::create_directories(box.root() / "old-rig");
    // A folder without a descriptor gives the same record fallback_vorrel builds for it.
    auto const bare = existing_vorrel(box.environment, "Old Rig");
    ASSERT_TRUE(bare && *bare);
    EXPECT_EQ(**bare, fallback_vorrel(box.root() / "old-rig"));

    // A plain file of that name is no vorrel; the name rules are create's.
    write_all(box.root() / "notes", "a file");
    auto const file = existing_vorrel(box.environment, "Notes");
    ASSERT_TRUE(file);
    EXPECT_FALSE(*file);
    // Names that slug to nothing fail with create_vorrel's error text.
    auto const refused = existing_vorrel(box.environment, "!!!");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "Vorrel name needs at least one letter a\u2013z or digit 0\u20139 for its folder name.");
}

TEST(CreateVorrel, PassesTheSystemTextWhenASubfolderCannotBeMade) {
    Sandbox box;
    // A plain file named media blocks that subfolder, so creation must stop with the system's
    // error text.
    write_all(box.root() / "rover" / "media", "a file where a folder belongs");
    auto const vorrel = create_vorrel(box.environment, "Rover", "");
    ASSERT_FALSE(vorrel);
    EXPECT_EQ(vorrel.error(), "Not a directory");
    // Subfolders made before the failure stay in place, and the descriptor is not written, so it
    // is written only after every subfolder exists.
    EXPECT_TRUE(fs::is_directory(box.root() / "rover" / "sessions"));
    EXPECT_FALSE(fs::exists(box.root() / "rover" / "vorrel.json"));
}

TEST(ListVorrels, CreatesAMissingRootAndAnswersEmpty) {
    Sandbox box;
    // A missing root is created and counts as an empty list; the second call shows that the root
    // now exists and that listing still succeeds.
    auto const list = list_vorrels(box.environment);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());
    EXPECT_TRUE(fs::is_directory(box.root()));
    EXPECT_TRUE(list_vorrels(box.environment)->empty());
}

TEST(ListVorrels, UsesTheFallbackRecordForUnusableDescriptors) {
    Sandbox box;
    struct Case {
        std::string folder;
        std::optional<std::string> json;
    };
    // A descriptor counts as unusable when it is missing, lacks a field, has a non-string kind,
    // has text after the object, is not JSON or is not an object.
    std::vector<Case> const cases = {
        {"old-project", std::nullopt},
        {"empty-object", "{}"},
        {"no-kind", R"({"name":"n","slug":"s","path":"p"})"},
        {"number-kind", R"({"name":"n","slug":"s","kind":3,"path":"p"})"},
        {"trailing-text", R"({"name":"n","slug":"s","kind":"k","path":"p"} x)"},
        {"not-json", "hello"},
        {"an-array", "[]"},
    };
    for (auto const& c : cases) {
        fs::create_directories(box.root() / c.folder);
        if (c.json)
            write_all(box.root() / c.folder / "vorrel.json", *c.json);
    }
    auto const list = list_vorrels(box.environment);
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), cases.size());
    for (auto const& c : cases) {
        auto const found =
            std::find_if(list->begin(), list->end(), [&](Vorrel const& v) { return v.slug == c.folder; });
        ASSERT_NE(found, list->end()) << c.folder;
        std::string name = c.folder;
        std::replace(name.begin(), name.end(), '-', ' ');
        // For example "no-kind" gives name "no kind", kind "Unknown" and the folder's own path,
        // whatever the broken descriptor held.
        EXPECT_EQ(*found, (Vorrel{name, c.folder, "Unknown", (box.root() / c.folder).string()}));
    }
}

TEST(ListVorrels, KeepsStoredRecordsAndSkipsPlainFiles) {
    Sandbox box;
    // A stored record is returned as written, even when its path no longer matches the folder;
    // unknown keys such as "extra" are ignored.
    write_all(box.root() / "moved" / "vorrel.json",
              R"({"name":"Arm","slug":"arm","kind":"CAD","path":"/old/place/arm","extra":1})");
    // Plain files at the root are not vorrels and are skipped.
    write_all(box.root() / "notes.txt", "a plain file");
    auto const list = list_vorrels(box.environment);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0], (Vorrel{"Arm", "arm", "CAD", "/old/place/arm"}));
}

TEST(ListVorrels, SortsByLowerCaseNameStablyByteForByte) {
    std::vector<Vorrel> list = {
        {"beta", "1", "", ""},  {"Äther", "2", "", ""}, {"Alpha", "3", "", ""},
        {"alpha", "4", "", ""}, {"alp", "5", "", ""},   {"Zed", "6", "", ""},
    };
    // Names are compared byte by byte after lower-casing, and the sort is stable. Traced: "alp"(5)
    // < "Alpha"(3) = "alpha"(4), which keep their input order, < "beta"(1) < "Zed"(6) <
    // "Äther"(2). The first UTF-8 byte of "Ä" is above every ASCII letter.
    sort_by_name(list);
    std::vector<std::string> slugs;
    for (auto const& v : list)
        slugs.push_back(v.slug);
    // Equal lower-case names keep their order; a prefix sorts first; "ä" follows every ASCII letter.
    EXPECT_EQ(slugs, (std::vector<std::string>{"5", "3", "4", "1", "6", "2"}));
}

TEST(ListVorrels, ListsAVorrelWithAnUnreadableDescriptorByItsFolder) {
    enum class Bad { InvalidByte, Folder, Pipe };
    for (Bad bad : {Bad::InvalidByte, Bad::Folder, Bad::Pipe}) {
        Sandbox box;
        write_all(box.root() / "good" / "vorrel.json", R"({"name":"g","slug":"g","kind":"","path":"p"})");
        fs::path const descriptor = box.root() / "bad-one" / "vorrel.json";
        fs::create_directories(descriptor.parent_path());
        // Each kind of unreadable descriptor (an invalid byte, a folder in its place, a FIFO) must
        // still list the folder by its fallback record.
        if (bad == Bad::InvalidByte)
            write_all(descriptor, "{\"name\":\"\xFF\",\"slug\":\"s\",\"kind\":\"k\",\"path\":\"p\"}");
        else if (bad == Bad::Folder)
            fs::create_directories(descriptor);
        else if (!testing::has_fifos)
            continue; // testing::no_fifos
        else
            ASSERT_EQ(testing::make_fifo(descriptor), 0);
        auto const list = list_vorrels(box.environment);
        ASSERT_TRUE(list) << list.error();
        ASSERT_EQ(list->size(), 2u);
        // "bad one" sorts before "g", which fixes the expected order.
        EXPECT_EQ((*list)[0], fallback_vorrel(box.root() / "bad-one"));
        EXPECT_EQ((*list)[1].name, "g");
    }
}

TEST(ResolveVorrelPath, TrimsChecksAndCanonicalises) {
    // The symlink case needs link support, so the whole test is skipped without it.
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::create_directories(box.root() / "arm" / "cad");
    fs::create_symlink(box.root() / "arm", box.home.path() / "link-to-arm");
    auto const canonical_arm = fs::canonical(box.root() / "arm");

    // Surrounding spaces and tabs are trimmed. The result is canonical, so ".." steps and the link
    // in home both resolve to the same folder.
    EXPECT_EQ(*resolve_vorrel_path("  " + (box.root() / "arm").string() + " \t"), canonical_arm);
    EXPECT_EQ(*resolve_vorrel_path((box.root() / "arm" / "cad" / "..").string()), canonical_arm);
    EXPECT_EQ(*resolve_vorrel_path((box.home.path() / "link-to-arm").string()), canonical_arm);

    struct Case {
        std::string path;
        std::string error;
    };
    std::string const missing = (box.root() / "nope").string();
    std::vector<Case> const cases = {
        {"", "Vorrel path is empty."},
        {" ", "Vorrel path is empty."},
        {"\t\n", "Vorrel path is empty."},
        {" " + missing + " ", "Vorrel path does not exist: " + missing},
    };
    for (auto const& c : cases) {
        auto const resolved = resolve_vorrel_path(c.path);
        ASSERT_FALSE(resolved) << c.path;
        EXPECT_EQ(resolved.error(), c.error);
    }
}

TEST(ResolveSubfolder, AppliesTheFolderRules) {
    Sandbox box;
    fs::create_directories(box.root() / "arm");
    auto const arm = (box.root() / "arm").string();
    auto const canonical_arm = fs::canonical(arm);

    // "." means the vorrel folder itself; any other name is trimmed and then created under the
    // canonical vorrel path.
    EXPECT_EQ(*resolve_subfolder(arm, "."), canonical_arm);
    EXPECT_EQ(*resolve_subfolder(arm, " cad "), canonical_arm / "cad");
    EXPECT_TRUE(fs::is_directory(canonical_arm / "cad"));

    struct Case {
        std::string folder;
        std::string error;
    };
    // Names made of or containing "..", either slash, a drive colon or an absolute path are
    // rejected with the same message.
    std::vector<Case> const cases = {
        {"", "Folder name cannot be empty."}, {"   ", "Folder name cannot be empty."},
        {"..", "Invalid folder name."},       {"a..b", "Invalid folder name."},
        {"a/b", "Invalid folder name."},      {"a\\b", "Invalid folder name."},
        {"c:", "Invalid folder name."},       {"/etc", "Invalid folder name."},
    };
    for (auto const& c : cases) {
        auto const resolved = resolve_subfolder(arm, c.folder);
        ASSERT_FALSE(resolved) << c.folder;
        EXPECT_EQ(resolved.error(), c.error) << c.folder;
    }
    // The vorrel path is checked by the same rule as resolve_vorrel_path, so an empty one gives
    // that function's message.
    EXPECT_EQ(resolve_subfolder(" ", "cad").error(), "Vorrel path is empty.");
    // No rejected name may leave a folder behind; "a/b" would otherwise have made "a".
    EXPECT_FALSE(fs::exists(box.root() / "a"));
}

} // namespace vorrel::storage
