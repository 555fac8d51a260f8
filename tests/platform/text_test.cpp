#include "platform/text.hpp"

#include <gtest/gtest.h>

namespace vorrel::text {

TEST(Slug, FollowsTheRuleOnATableOfNames) {
    struct Case {
        std::string input;
        std::string expected;
    };
    std::vector<Case> const cases = {
        {"My Robot Arm!", "my-robot-arm"},
        {"R&D Lab", "r-d-lab"},
        {"Über Box", "ber-box"},
        {"  Robot Arm  ", "robot-arm"},
        {"éàü ?!", ""},
        {"", ""},
        {"   ", ""},
        {"---", ""},
        {"a--b__c", "a-b-c"},
        {"ABC123", "abc123"},
        {"Motor\xE2\x80\x94"
         "Driver v2",
         "motor-driver-v2"}, // em dash between words
        {"\xE2\x84\xAA"
         "elvin",
         "kelvin"},                       // KELVIN SIGN lower-cases to an ASCII k
        {"\xC4\xB0stanbul", "i-stanbul"}, // dotted capital I: i plus a combining dot
        {"\xF0\x9F\xA4\x96 bot", "bot"},  // a four-byte character
        {"bad\xFF"
         "byte",
         "bad-byte"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(slug(c.input), c.expected) << "input: " << c.input;
}

TEST(Text, LowerCaseUsesFullUnicodeMapping) {
    EXPECT_EQ(to_lower("ÄÖÜ ÉÈ"), "äöü éè");
    EXPECT_EQ(to_lower("ΣΑΣ"), "σασ");
    EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87");
    EXPECT_EQ(to_lower("Alpha"), "alpha");
}

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim("  a b \t\n"), "a b");
    EXPECT_EQ(trim("\xC2\xA0x\xE3\x80\x80"), "x"); // no-break space and ideographic space
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx"); // a zero-width space is not white space
}

TEST(Text, Utf8ValidationAndReplacement) {
    EXPECT_TRUE(is_valid_utf8("plain ü 🤖"));
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));     // overlong slash
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(is_valid_utf8("\xE2\x82"));     // cut short
    EXPECT_EQ(to_valid_utf8("a\xFF"
                            "b"),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(Text, Utf8CheckFindsABadByteWhereverALongAsciiRunEnds) {
    // ASCII is skipped 32, then 8 bytes at a time; a bad or good sequence must be seen at every offset.
    for (std::size_t offset : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 39, 40, 47, 63, 64, 65}) {
        std::string const ascii(offset, 'a');
        EXPECT_FALSE(is_valid_utf8(ascii + "\xFF" + std::string(20, 'b'))) << offset;
        EXPECT_FALSE(is_valid_utf8(ascii + "\xE2\x82")) << offset;
        EXPECT_TRUE(is_valid_utf8(ascii + "\xC3\xBC" + std::string(20, 'b'))) << offset;
        EXPECT_EQ(to_valid_utf8(ascii + "\xFF" + "bb\xC3\xBC"), ascii + "\xEF\xBF\xBD" + "bb\xC3\xBC")
            << offset;
    }
}

} // namespace vorrel::text

namespace vorrel::text {

TEST(Text, JsonNestingCountsBracketsOutsideStringsOnly) {
    struct Case {
        std::string text;
        std::size_t limit;
        bool within;
    };
    std::vector<Case> const cases = {
        {"{}", 1, true},
        {"[[]]", 1, false},
        {R"({"a":[1,{"b":[]}],"c":{}})", 4, true},
        {R"({"a":[1,{"b":[]}],"c":{}})", 3, false},
        {R"(["[[[[", "{{{{"])", 1, true},
        {R"(["\"[[[[\\", "]"])", 1, true}, // escaped quotes and backslashes end no string
        {R"(["\\"[[])", 1, false},         // an escaped backslash does end it
        {"]]]][[", 2, true},               // stray closers lend no depth
        {"]]]][[[", 2, false},
        {std::string(max_json_depth, '[') + std::string(max_json_depth, ']'), max_json_depth, true},
        {std::string(max_json_depth + 1, '['), max_json_depth, false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(json_nesting_within(c.text, c.limit), c.within) << c.text.substr(0, 40);
}

} // namespace vorrel::text
