/*
 * Holds the text side of sessions to exact expectations: the file name and document render_session
 * produces for table cases, the counter form of session_file_name, and read_section against one
 * document that mixes line endings, letter case and heading shapes. No files are touched; every
 * check compares strings.
 */
#include "storage/session_format.hpp"

#include <gtest/gtest.h>

namespace vorrel::storage {

namespace {

// Builds an attachment with a fixed file, path and category, so the cases differ only in display
// name and caption.
MediaAttachment photo(std::string display_name, std::string caption) {
    return {.file_name = "fit.jpg",
            .path = "/v/media/build-assembly/100/fit.jpg",
            .category = "build-assembly",
            .media_type = "image",
            .display_name = std::move(display_name),
            .caption = std::move(caption)};
}

} // namespace

TEST(SessionRenderer, WritesTheLayoutByteForByte) {
    struct Case {
        std::string name;
        std::string title;
        std::string type;
        std::vector<SessionFieldInput> fields;
        std::vector<MediaAttachment> media;
        std::string file_name;
        std::string text;
    };
    // The first case shows values trimmed only at their ends, so "  loose\nbolts  " keeps its
    // inner newline, and an empty value still writes its heading followed by a blank line.
    std::vector<Case> const cases = {
        {"trimmed title, type and fields; blank label dropped; blank value kept",
         "  Bracket fit  ",
         " Build / Assembly ",
         {{" Rough Notes ", "  loose\nbolts  "}, {"   ", "dropped"}, {"Build Goal", "  "}},
         {},
         "100-bracket-fit.md",
         "# Session: Bracket fit\n\n## Timestamp\n100\n\n## Session Type\nBuild / Assembly\n\n"
         "## Rough Notes\nloose\nbolts\n\n## Build Goal\n\n\n## Evidence / Media\n_No media attached._\n"},
        {"blank title and type, no fields",
         " \t ",
         "",
         {},
         {},
         "100-untitled-session.md",
         "# Session: Untitled Session\n\n## Timestamp\n100\n\n## Session Type\nOther\n\n"
         "## Evidence / Media\n_No media attached._\n"},
        {"title of punctuation gives an empty slug",
         "!!!",
         "Other",
         {{"Goal", "g"}},
         {},
         "100-.md",
         "# Session: !!!\n\n## Timestamp\n100\n\n## Session Type\nOther\n\n## Goal\ng\n\n"
         "## Evidence / Media\n_No media attached._\n"},
        {"media: display name kept untrimmed, blank one falls back, caption trimmed or left out",
         "Fit",
         "Other",
         {{"Goal", "g"}},
         {photo(" Left side ", "  tight at the top  "), photo("  ", "   ")},
         "100-fit.md",
         "# Session: Fit\n\n## Timestamp\n100\n\n## Session Type\nOther\n\n## Goal\ng\n\n## Evidence / "
         "Media\n"
         "- [build-assembly]  Left side  (fit.jpg)\n  - Caption: tight at the top\n"
         "  - Path: /v/media/build-assembly/100/fit.jpg\n"
         "- [build-assembly] fit.jpg (fit.jpg)\n  - Path: /v/media/build-assembly/100/fit.jpg\n"},
    };
    // In the media case the display name is used as typed, so " Left side " yields two spaces on
    // each side; a blank one falls back to the file name, and a blank caption drops its Caption
    // line.
    for (auto const& c : cases) {
        // Every case renders at second 100, which is why each expected name starts with 100-.
        auto const rendered = render_session(c.title, 100, c.type, c.fields, c.media);
        EXPECT_EQ(rendered.file_name, c.file_name) << c.name;
        EXPECT_EQ(rendered.text, c.text) << c.name;
    }
}

TEST(SessionRenderer, FileNameCounterKeepsTheSecondsPrefix) {
    EXPECT_EQ(session_file_name(1700000000, "bracket-fit"), "1700000000-bracket-fit.md");
    EXPECT_EQ(session_file_name(1700000000, "bracket-fit", 2), "1700000000-bracket-fit-2.md");
    // The counter follows the slug with its own hyphen, so an empty slug gives two hyphens in a
    // row.
    EXPECT_EQ(session_file_name(5, "", 3), "5--3.md");
    // Non-ASCII bytes act as separators: the leading Ü is dropped, ï splits n from code, and each
    // run becomes one hyphen.
    EXPECT_EQ(render_session("Ünïcode Test", 1, "", {}, {}).file_name, "1-n-code-test.md");
}

TEST(SectionReader, FindsTheFirstMatchingHeadingUpToTheNextSection) {
    // The first lines end in CRLF and the heading below is lower case; both must still match.
    std::string const doc = "# Session: T\r\n\r\n## Timestamp\r\n42\r\n\r\n"
                            "## session type\n  Test / Debug  \n\n"
                            "## Next Action\n### Active\n- [P1] wire it\n  ## Indented heading\nlost\n"
                            "## Next Action\nsecond copy\n"
                            "##Tight\nnot a heading, stays in the section above\n"
                            "##  Two Blanks\nx\n";
    struct Case {
        std::string name;
        std::string expected;
    };
    std::vector<Case> const cases = {
        {"Timestamp", "42"},
        {"Session Type", "Test / Debug"},
        {"SESSION TYPE", "Test / Debug"},
        {"Next Action", "### Active\n- [P1] wire it"},
        {"Indented heading", "lost"},
        {"Two Blanks", ""},
        {"Missing", ""},
        {"Tight", ""},
    };
    // Next Action answers with its first copy only, ending at the indented heading, which still
    // starts a section; ##Tight, lacking a space, is no heading, and the heading with two blanks
    // does not answer to Two Blanks.
    for (auto const& c : cases)
        EXPECT_EQ(read_section(doc, c.name), c.expected) << c.name;
    EXPECT_EQ(read_section("", "Timestamp"), "");
    // A heading with no line after it gives an empty section.
    EXPECT_EQ(read_section("## Goal", "Goal"), "");
    // Trimming applies to the section as a whole: the blank lines inside stay, while the outer
    // blank lines, the spaces before a and the space after b go.
    EXPECT_EQ(read_section("## Goal\n\n  a\n\n b \n\n", "Goal"), "a\n\n b");
}

} // namespace vorrel::storage
