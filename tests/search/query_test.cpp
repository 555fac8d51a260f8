#include "search/query.hpp"

#include <gtest/gtest.h>

namespace vorrel::search {

TEST(MatchExpression, QuotesEveryWordSoNoUserTextIsSyntax) {
    struct Case {
        std::string_view typed;
        std::string_view expression;
    };
    Case const cases[] = {
        {"servo horn", R"("servo" "horn"*)"},
        {"servo horn ", R"("servo" "horn")"},
        {"serv* horn ", R"("serv"* "horn")"},
        {R"("servo horn" fit )", R"("servo horn" "fit")"},
        {R"(fit "servo horn")", R"("fit" "servo horn")"},
        // Unbalanced quotes: the words as they stand.
        {R"("servo horn)", R"("servo" "horn"*)"},
        {R"(a"b"c")", R"("a" "b" "c")"},
        // The search language's operators and punctuation are words like any other, or nothing.
        {"horn OR NOT servo ", R"("horn" "OR" "NOT" "servo")"},
        {"NEAR(horn servo) ", R"x("NEAR(horn" "servo)")x"},
        {"( ) - + * : ^ ", ""},
        {R"("")", ""},
        {"", ""},
        {"   ", ""},
        {"café ", R"("café")"},
        {std::string_view("ny\0lon\x7f\tpetg\x01", 13), R"("ny" "lon" "petg")"},
        {"—", R"("—"*)"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(match_expression(c.typed), c.expression) << c.typed;
}

TEST(Excerpt, MarksAreCodePointOffsetsOfOneLineOfText) {
    struct Case {
        std::string_view marked;
        Excerpt excerpt;
    };
    Case const cases[] = {
        {"the \x01horn\x02 fits", {"the horn fits", {{4, 8}}}},
        {"  Caf\xc3\xa9 \x01r\xc3\xa9sum\xc3\xa9\x02\n\n\tand \x01"
         "more\x02  ",
         {"Caf\xc3\xa9 r\xc3\xa9sum\xc3\xa9 and more", {{5, 11}, {16, 20}}}},
        {"\x01"
         "a\x02\x01"
         "b\x02",
         {"ab", {{0, 1}, {1, 2}}}},
        {"no match here", {"no match here", {}}},
        // Other control characters are white space too: the excerpt is one line of plain text.
        {"a\x03\x7f b\x1b", {"a b", {}}},
        // An emoji is one code point of four bytes.
        {"\xf0\x9f\x94\xa7 \x01gear\x02", {"\xf0\x9f\x94\xa7 gear", {{2, 6}}}},
        {"\x01\x02"
         "empty mark",
         {"empty mark", {}}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(excerpt_from_marked(c.marked), c.excerpt) << c.marked;
}

TEST(IndexableText, DropsHeadingMarksAndTheMarkBytes) {
    EXPECT_EQ(indexable_text("## What I Built\nFrame #3\n#hashtag\n###\nx\x01y\x02z"),
              "What I Built\nFrame #3\n#hashtag\n\nx y z");
}

} // namespace vorrel::search
