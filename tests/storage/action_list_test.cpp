// The same cases as the page's tests of its action list and board rules (ui/src/lib/action-list.test.ts,
// ui/src/features/actions/action-rules.test.ts): both sides must read and write the same bytes.

#include "storage/action_list.hpp"

#include <gtest/gtest.h>

namespace vorrel::storage {

namespace {

using Lines = std::vector<std::string>;

TEST(ActionList, CleansALineAsThePageDoes) {
    // The page's own cases, and more of white space beyond ASCII (results as the page's code gives them).
    std::pair<std::string_view, std::string_view> const cases[] = {
        {"  plain  ", "plain"},
        {"- dash bullet", "dash bullet"},
        {"   -   dash after blanks", "dash after blanks"},
        {"* star bullet", "star bullet"},
        {"12. numbered", "numbered"},
        {"- 3. dash then number", "dash then number"},
        {"-no blank after dash", "-no blank after dash"},
        {"3.no blank after number", "3.no blank after number"},
        {"- - two dashes", "- two dashes"},
        {"[blocked] tag stays", "[blocked] tag stays"},
        {"-   ", "-"},
        {"", ""},
        // JavaScript's white space, which is not the core's: U+00A0, U+3000 and U+FEFF are, U+0085 is not.
        {"-\u00a0x", "x"},
        {"2.\u3000y", "y"},
        {"\ufeff- a\u2003", "a"},
        {"-\u0085z", "-\u0085z"},
        {"x\u0085", "x\u0085"},
    };
    for (auto const& [line, expected] : cases)
        EXPECT_EQ(clean_action_line(line), expected) << line;
}

TEST(ActionList, ParsesBothListsAsThePageDoes) {
    struct Case {
        std::string_view name;
        std::string_view text;
        Lines active;
        Lines completed;
    };
    Case const cases[] = {
        {"plain lines without headers are active", "one\ntwo\n\nthree", {"one", "two", "three"}, {}},
        {"both headers", "### Active\n- a\n- b\n\n### Completed\n- done 1", {"a", "b"}, {"done 1"}},
        {"headers in capitals or with more words",
         "### ACTIVE actions\n- a\n### Completed today\n- c",
         {"a"},
         {"c"}},
        {"four hashes and other hash lines are skipped",
         "#### Active\n- a\n# note\n### Completed\n- c",
         {"a"},
         {"c"}},
        {"lines before any header are active", "- early\n### Completed\n- c", {"early"}, {"c"}},
        {"CR LF line ends", "### Active\r\n- a\r\n### Completed\r\n- c\r\n", {"a"}, {"c"}},
        {"case duplicates within a list dropped, first wins",
         "- Fix Motor\n- fix motor\n- other",
         {"Fix Motor", "other"},
         {}},
        {"the same text in both lists stays in both", "### Active\n- x\n### Completed\n- X", {"x"}, {"X"}},
        {"letter case beyond ASCII", "- Ärger\n- ärger", {"Ärger"}, {}},
        {"empty text", "", {}, {}},
    };
    for (auto const& c : cases) {
        auto const lists = parse_action_list(c.text);
        EXPECT_EQ(lists.active, c.active) << c.name;
        EXPECT_EQ(lists.completed, c.completed) << c.name;
    }
}

TEST(ActionList, WritesBothListsAsThePageDoes) {
    struct Case {
        Lines active;
        Lines completed;
        std::string_view expected;
    };
    Case const cases[] = {
        {{"a", "b"}, {"c"}, "### Active\n- a\n- b\n\n### Completed\n- c"},
        {{"a"}, {}, "### Active\n- a\n\n### Completed"},
        {{}, {"c"}, "### Active\n\n### Completed\n- c"},
        {{"Same", "same", "SAME"}, {}, "### Active\n- Same\n\n### Completed"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(write_action_list(c.active, c.completed), c.expected);

    Lines const active{"[high] wire motor", "order parts"};
    Lines const completed{"2026-01-01 \xc3\xa2\xe2\x82\xac\xe2\x80\x9d cut plate"};
    auto const lists = parse_action_list(write_action_list(active, completed));
    EXPECT_EQ(lists.active, active);
    EXPECT_EQ(lists.completed, completed);
}

TEST(ActionBoard, ColumnAndShownTextOfAnAction) {
    using enum ActionColumn;
    struct Case {
        std::string_view action;
        ActionColumn column;
        std::string_view shown;
    };
    Case const cases[] = {
        {"plain action", High, "plain action"},
        {"[Low] later thing", Low, "later thing"},
        {"[LOW PRIORITY] shout", Low, "shout"},
        {"[later] someday", Low, "someday"},
        {"[prio low] x", Low, "x"},
        {"[low]no blank after", Low, "no blank after"},
        {"[High] x", High, "x"},
        {"[high priority] x", High, "x"},
        {"[Urgent] fix it", High, "fix it"},
        {"[prio high] x", High, "x"},
        {"[In Progress] x", InProgress, "x"},
        {"[doing] x", InProgress, "x"},
        {"[WIP] wiring", InProgress, "wiring"},
        {"[Blocked] x", Blocked, "x"},
        {"[blocker] x", Blocked, "x"},
        {"[Waiting] parts", Blocked, "parts"},
        // The low tag is not at the start when its turn to be stripped comes.
        {"[Blocked] [Low] x", Blocked, "[Low] x"},
        {"[Low] [Blocked] x", Low, "x"},
        {"[WIP] [High] [Low] [Blocked] all four", InProgress, "all four"},
        {"[High] [High] twice", High, "[High] twice"},
        {" [Low] leading blank", High, "[Low] leading blank"},
        {"[someday] unknown tag", High, "[someday] unknown tag"},
        {"[lowish] not a tag", High, "[lowish] not a tag"},
        {"[Low]   ", Low, ""},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(column_of(c.action), c.column) << c.action;
        EXPECT_EQ(strip_tags(c.action), c.shown) << c.action;
    }
}

TEST(ActionBoard, AddsAnActionAtTheFrontWithItsColumnsTag) {
    std::string_view const text = "### Active\n- [Low] older\n- plain\n\n### Completed\n- done";
    EXPECT_EQ(add_action(text, ActionColumn::Blocked, "[urgent] fix motor"),
              "### Active\n- [Blocked] fix motor\n- [Low] older\n- plain\n\n### Completed\n- done");
    EXPECT_EQ(add_action("", ActionColumn::InProgress, "  wire it  "),
              "### Active\n- [In Progress] wire it\n\n### Completed");
    // An action already there in another letter case is not added twice.
    EXPECT_EQ(add_action("- [High] Fix", ActionColumn::High, "fix"),
              "### Active\n- [High] fix\n\n### Completed");

    for (auto const column : action_columns)
        EXPECT_EQ(column_named(column_name(column)), column);
    EXPECT_EQ(column_named("inProgress"), std::nullopt);
}

} // namespace

} // namespace vorrel::storage
