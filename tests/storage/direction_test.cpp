/*
 * Tests the project direction document: save_start_here writes five sections under fixed headings
 * to notes/project-direction.md, and read_project_direction parses them back. Reading falls back
 * to the legacy start-here.md only while the new document is missing, and saving never touches the
 * legacy file. save_direction_if_unchanged writes only when the caller's earlier read still equals
 * a fresh read.
 */
#include "storage/direction.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vorrel::storage {

namespace fs = std::filesystem;
using testing::read_all;
using testing::TempFolder;
using testing::write_all;

// Each section is written as its heading, then its text as given, then a blank line, except the
// last, which ends with a single newline. An empty stage therefore leaves three newlines after its
// heading, and the goal keeps its surrounding spaces on disk.
TEST(Direction, SaveWritesTheLayoutLineForLineAndCreatesTheFolders) {
    TempFolder home;
    fs::path const vorrel = home.path() / "not" / "yet" / "there";
    ProjectDirection const direction{.goal = "  Walk  ",
                                     .stage = "",
                                     .problem = "a\nb",
                                     .constraints = "budget",
                                     .next_action = "### Active\n- [P1] print legs"};
    auto const saved = save_start_here(vorrel, direction);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(read_all(vorrel / "notes" / "project-direction.md"),
              "# Project Direction\n\n## Project Goal\n  Walk  \n\n## Current Stage\n\n\n"
              "## Problem Being Solved\na\nb\n\n## Key Constraints\nbudget\n\n"
              "## Next Action\n### Active\n- [P1] print legs\n");
    EXPECT_EQ(fs::directory_iterator(vorrel / "notes")->path().filename(), "project-direction.md")
        << "no temporary file is left behind";

    // Reading trims each section, so "  Walk  " comes back as "Walk". The newline inside the
    // problem and the "### Active" line both survive, because only a line starting with "## " ends
    // a section.
    auto const read = read_project_direction(vorrel);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, (ProjectDirection{"Walk", "", "a\nb", "budget", "### Active\n- [P1] print legs"}));
}

TEST(Direction, RoundTripTrimsAndLosesTextAfterASectionLine) {
    struct Case {
        std::string name;
        ProjectDirection saved;
        ProjectDirection read;
    };
    // In the last case the goal holds a line reading "## Next Action". On read, that first heading
    // claims the section, so "hijacked" becomes the next action and the later "real" section is
    // ignored.
    std::vector<Case> const cases = {
        {"all empty", {}, {}},
        {"goal with a trailing blank line",
         {"line 1\nline 2\n\n", "", "", "", ""},
         {"line 1\nline 2", "", "", "", ""}},
        {"a \"## \" line ends the goal", {"first\n## second", "s", "", "", ""}, {"first", "s", "", "", ""}},
        {"first heading wins",
         {"g\n## Next Action\nhijacked", "", "", "", "real"},
         {"g", "", "", "", "hijacked"}},
    };
    for (auto const& c : cases) {
        TempFolder home;
        ASSERT_TRUE(save_start_here(home.path(), c.saved)) << c.name;
        // start_here_exists is true when only the new document exists, not just for the legacy
        // one.
        EXPECT_TRUE(start_here_exists(home.path())) << c.name;
        auto const read = read_project_direction(home.path());
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(*read, c.read) << c.name;
    }
}

TEST(Direction, HandEditedDocumentsAreReadLeniently) {
    TempFolder home;
    // CRLF endings and a lower-case goal heading are still recognised, and the "\r" is stripped
    // from "Walk". The headings with doubled spaces do not match, so stage and constraints stay
    // empty.
    write_all(home.path() / "notes" / "project-direction.md",
              "# Project Direction\r\n\r\n## project goal\r\nWalk\r\n\r\n"
              "##  Current Stage\r\nprototype\r\n\r\n## Key   Constraints\r\ncheap\r\n");
    auto const read = read_project_direction(home.path());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, (ProjectDirection{.goal = "Walk"}));
}

TEST(Direction, LegacyDocumentIsReadUntilTheNewOneExistsAndNeverTouched) {
    TempFolder home;
    // With neither document present, reading is not an error; it answers the empty defaults.
    EXPECT_FALSE(start_here_exists(home.path()));
    auto const none = read_project_direction(home.path());
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, ProjectDirection{});

    std::string const legacy = "# Start Here\n\n## Project Goal\nold goal\n";
    write_all(home.path() / "start-here.md", legacy);
    EXPECT_TRUE(start_here_exists(home.path()));
    EXPECT_EQ(read_project_direction(home.path())->goal, "old goal");

    // The save goes only to the new document, which from then on wins over the legacy file; the
    // legacy bytes stay exactly as written.
    ASSERT_TRUE(save_start_here(home.path(), {.goal = "new goal"}));
    EXPECT_EQ(read_project_direction(home.path())->goal, "new goal");
    EXPECT_EQ(read_all(home.path() / "start-here.md"), legacy);
}

TEST(Direction, BadInputAnswersOneErrorOrTheDefaults) {
    TempFolder home;
    write_all(home.path() / "notes" / "project-direction.md", "## Project Goal\n\xFF\xFE\n");
    auto const invalid = read_project_direction(home.path());
    ASSERT_FALSE(invalid);
    // A read failure carries the system's message, then ": " and the full document path. The save
    // failure below is only the bare system text.
    EXPECT_EQ(invalid.error(), "Invalid or incomplete multibyte or wide character: " +
                                   (home.path() / "notes" / "project-direction.md").string());

    // A non-UTF-8 new document does not fall back to a readable legacy one: the failure is reported.
    write_all(home.path() / "start-here.md", "## Project Goal\nold\n");
    EXPECT_FALSE(read_project_direction(home.path()));

    // A file where the notes folder should be: nothing is written and the system says why.
    TempFolder blocked;
    write_all(blocked.path() / "notes", "a file");
    auto const saved = save_start_here(blocked.path(), {.goal = "g"});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Not a directory");
    EXPECT_EQ(read_all(blocked.path() / "notes"), "a file");

    // Relative paths would resolve against the program's own folder.
    for (fs::path const& relative : {fs::path(""), fs::path("notes-here")}) {
        // Saving refuses an empty or relative path with a fixed message. The existence check and
        // the read treat the same paths as holding nothing and answer false and the defaults.
        auto const refused = save_start_here(relative, {.goal = "g"});
        ASSERT_FALSE(refused) << relative;
        EXPECT_EQ(refused.error(), "Vorrel path must be an absolute path.");
        EXPECT_FALSE(start_here_exists(relative));
        EXPECT_EQ(read_project_direction(relative).value(), ProjectDirection{});
    }
}

// A save based on an older read is refused and leaves the document as the other writer left it; one based on
// what the document reads as now (also a missing or legacy document) is written.
TEST(Direction, SaveIfUnchangedRefusesAChangeOfAnOlderCopy) {
    struct Case {
        std::string name;
        std::optional<std::string> document; // notes/project-direction.md, none when empty
        std::optional<std::string> legacy;   // start-here.md
        // What the caller read earlier; the save goes ahead only if a read made now gives an equal
        // value.
        ProjectDirection expected;
        // Whether the change is expected on disk afterwards, or refused with
        // direction_changed_elsewhere_text.
        bool saved;
    };
    std::string const on_disk =
        "# Project Direction\n\n## Project Goal\nWalk\n\n## Next Action\n### Active\n- b\n";
    // The fourth case read nothing (the defaults) before a document was written, so it is refused.
    // The last case read the legacy document and nothing newer exists, so the change is written to
    // the new document.
    std::vector<Case> const cases = {
        {"based on the current document",
         on_disk,
         std::nullopt,
         {.goal = "Walk", .next_action = "### Active\n- b"},
         true},
        {"based on an older copy",
         on_disk,
         std::nullopt,
         {.goal = "Walk", .next_action = "### Active\n- a\n- b"},
         false},
        {"no document yet, based on nothing", std::nullopt, std::nullopt, {}, true},
        {"a document appeared since", on_disk, std::nullopt, {}, false},
        {"based on the legacy document", std::nullopt, "## Project Goal\nold\n", {.goal = "old"}, true},
    };
    ProjectDirection const change{.goal = "Run", .next_action = "### Active\n- c"};
    for (auto const& c : cases) {
        TempFolder home;
        auto const document = home.path() / "notes" / "project-direction.md";
        if (c.document)
            write_all(document, *c.document);
        if (c.legacy)
            write_all(home.path() / "start-here.md", *c.legacy);
        // The comparison covers every field, so an older copy that differs only by one extra
        // next-action line is enough to refuse.
        auto const answer = save_direction_if_unchanged(home.path(), change, c.expected);
        if (c.saved) {
            ASSERT_TRUE(answer) << c.name << ": " << answer.error();
            EXPECT_EQ(read_project_direction(home.path()).value(), change) << c.name;
        } else {
            ASSERT_FALSE(answer) << c.name;
            EXPECT_EQ(answer.error(), direction_changed_elsewhere_text) << c.name;
            EXPECT_EQ(read_all(document), *c.document) << c.name;
        }
    }
}

} // namespace vorrel::storage
