#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::search {

// The full-text expression for what the user typed, built here so that no user text is ever read as the
// search language's own syntax: each word and each "quoted phrase" becomes one quoted string, all of them
// required, in any order. A word ending in "*" matches as a prefix, and so does the last word while it is
// still being typed (the text does not end in a space). Unbalanced quotes are read as plain words. Words
// without a letter or digit are left out; empty when nothing is left to search for.
std::string match_expression(std::string_view query);

// A start and an end, half-open, counted in Unicode code points.
using Mark = std::array<std::uint32_t, 2>;

struct Excerpt {
    std::string text;
    std::vector<Mark> marks;

    bool operator==(Excerpt const&) const = default;
};

// The bytes that open and close a match in the text the index hands back; they never stand in indexed
// text (`indexable_text` takes them out).
inline constexpr char mark_open = '\x01';
inline constexpr char mark_close = '\x02';

// One line of plain text from a fragment with its matches between `mark_open` and `mark_close`: every run
// of white space becomes one space, the ends are trimmed, and the marks are given as offsets instead.
Excerpt excerpt_from_marked(std::string_view marked);

// A document's text as it is indexed: Markdown heading marks at the start of a line go (they would only
// clutter an excerpt) and the mark bytes become spaces.
std::string indexable_text(std::string_view text);

} // namespace vorrel::search
