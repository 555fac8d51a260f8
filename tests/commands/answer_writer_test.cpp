/*
 * Checks AnswerWriter against the Json value tree. Each case drives a writer through a lambda, and
 * the text appended to a string must equal the tree's compact dump or its dump with an indent of
 * 2. The Rows format is checked separately with a column layout, one line per top-level record. A
 * further test checks that discard drops only what the writer appended. The writer writes straight
 * into the caller's string, so `written` gives each run a fresh one.
 */
#include "commands/answer_writer.hpp"
#include "commands/command_table.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vorrel::commands {

namespace {

// Two declared members; `record(point, ...)` writes its values under these keys in this order, as
// the expected {"name":..,"x":..} objects show.
constexpr FieldSpec point_fields[] = {{"name", FieldType::Text}, {"x", FieldType::Number}};
RecordType const point{"Point", point_fields};

// One table row: a label for failure output, the calls to make on a writer, and the tree whose
// dump is the expected text.
struct Case {
    char const* what;
    std::function<void(AnswerWriter&)> write;
    Json expected; // as the value tree would encode it
};

// Runs `write` on a writer over an empty string and returns what it appended; the JSON formats get
// the default, empty row layout.
std::string written(AnswerFormat format, std::function<void(AnswerWriter&)> const& write,
                    RowLayout rows = {}) {
    std::string out;
    AnswerWriter writer(out, format, rows);
    write(writer);
    return out;
}

} // namespace

// The compact and indented texts are byte for byte the value tree's own encodings, nesting and empty
// containers included.
TEST(AnswerWriter, WritesJsonAsTheValueTreeEncodesIt) {
    // Each case runs in both formats, so one lambda must yield both encodings; the text case holds
    // quotes, a newline, a tab, a control byte and non-ASCII letters, each of which must come out
    // exactly as Json::dump writes it.
    std::vector<Case> const cases = {
        {"null", [](AnswerWriter& w) { w.null(); }, Json(nullptr)},
        {"boolean", [](AnswerWriter& w) { w.boolean(false); }, Json(false)},
        {"text with escapes", [](AnswerWriter& w) { w.text("a \"b\"\n\tc\x01 ÄÖ"); },
         Json("a \"b\"\n\tc\x01 ÄÖ")},
        {"empty array",
         [](AnswerWriter& w) {
             w.begin_array();
             w.end_array();
         },
         Json::array()},
        {"records, one with an empty and one with a nested list",
         [](AnswerWriter& w) {
             // The outer array mixes a record written in one call with one built key by key, whose
             // members keep the order they are written in.
             w.begin_array();
             w.record(point, "a", 1);
             w.begin_record();
             w.key("empty");
             w.begin_array();
             w.end_array();
             w.key("none");
             w.begin_record();
             w.end_record();
             w.key("points");
             w.begin_array();
             // Member values may be std::string and std::uint64_t as well as literals and int;
             // this uint64_t must appear with all its digits in the output.
             w.record(point, std::string("b"), std::uint64_t{18446744073709551615u});
             w.record(point, "c", 0);
             w.end_array();
             w.end_record();
             w.end_array();
         },
         Json::parse(
             R"([{"name":"a","x":1},{"empty":[],"none":{},"points":[{"name":"b","x":18446744073709551615},
                       {"name":"c","x":0}]}])")},
    };
    // A dump with no indent argument is the compact form; the Indented text must equal dump(2).
    for (auto const& c : cases) {
        EXPECT_EQ(written(AnswerFormat::Compact, c.write), c.expected.dump()) << c.what;
        EXPECT_EQ(written(AnswerFormat::Indented, c.write), c.expected.dump(2)) << c.what;
    }
}

TEST(AnswerWriter, RowsShowTheChosenMembersOfEachRecord) {
    // The columns are listed in the reverse of the record's declared order, and each row follows
    // this list: x first, then name.
    constexpr std::string_view columns[] = {"x", "name"};
    auto const listing = [](AnswerWriter& w) {
        w.begin_array();
        w.record(point, "a\tb", 1);
        w.begin_record();
        w.key("name");
        w.text("outer");
        w.key("points"); // deeper than the rows: not shown
        w.begin_array();
        w.record(point, "inner", 9);
        w.end_array();
        w.key("x");
        w.number(2);
        w.end_record();
        w.end_array();
    };
    // Only top-level records become rows, with values joined by tabs and ended by a newline. The
    // tab inside "a\tb" is written as is, so the first row reads 1, tab, a, tab, b. The points
    // array nested in the second record gives no row.
    EXPECT_EQ(written(AnswerFormat::Rows, listing, {columns}), "1\ta\tb\n2\touter\n");
    // With no layout, a bare top-level text is written raw, without quotes and without an added
    // newline.
    EXPECT_EQ(written(AnswerFormat::Rows, [](AnswerWriter& w) { w.text("a document\n"); }), "a document\n");
}

// A command that fails midway sends its error alone: what it wrote before is dropped, the text before the
// writer began is kept.
TEST(AnswerWriter, DiscardDropsOnlyWhatTheWriterWrote) {
    for (auto const format : {AnswerFormat::Compact, AnswerFormat::Indented, AnswerFormat::Rows}) {
        // The string already holds text, so discard must cut back to the length it had when the
        // writer was made, not empty it.
        std::string out = "head:";
        AnswerWriter writer(out, format, {});
        writer.begin_array();
        writer.record(point, "a", 1);
        writer.discard();
        EXPECT_EQ(out, "head:");
        // The writer stays usable after discard: the next value is encoded as usual, quoted in the
        // JSON formats and bare in Rows.
        writer.text("again");
        EXPECT_EQ(out, format == AnswerFormat::Rows ? "head:again" : "head:\"again\"");
    }
}

} // namespace vorrel::commands
