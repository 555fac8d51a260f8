#include "search/query.hpp"

#include <algorithm>

namespace vorrel::search {

namespace {

// White space and the other control characters (a NUL among them), which no word holds.
bool is_space(char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
}

// Whether the index's tokenizer can find a token in the word: any letter or digit. Bytes beyond ASCII are
// taken to be letters; a word of only non-ASCII punctuation then finds nothing, which is its right answer.
bool has_token(std::string_view word) {
    for (unsigned char c : word)
        if (c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
            return true;
    return false;
}

struct Term {
    std::string text;
    bool phrase = false;
    bool prefix = false;
};

void add_word(std::vector<Term>& terms, std::string_view word) {
    bool prefix = false;
    while (word.ends_with('*')) {
        word.remove_suffix(1);
        prefix = true;
    }
    if (has_token(word))
        terms.push_back({std::string(word), false, prefix});
}

void add_words(std::vector<Term>& terms, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_space(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !is_space(text[end]))
            ++end;
        if (end > at)
            add_word(terms, text.substr(at, end - at));
        at = end;
    }
}

} // namespace

std::string match_expression(std::string_view query) {
    std::vector<Term> terms;
    std::size_t quotes = 0;
    for (char c : query)
        quotes += c == '"';
    if (quotes % 2 == 0) {
        // Text between a pair of quotes is a phrase; between pairs, words.
        std::size_t at = 0;
        while (at < query.size()) {
            auto const open = query.find('"', at);
            add_words(terms, query.substr(at, open == std::string_view::npos ? open : open - at));
            if (open == std::string_view::npos)
                break;
            auto const close = query.find('"', open + 1);
            auto const phrase = query.substr(open + 1, close - open - 1);
            if (has_token(phrase))
                terms.push_back({std::string(phrase), true, false});
            at = close + 1;
        }
    } else {
        std::string plain(query);
        for (char& c : plain)
            if (c == '"')
                c = ' ';
        add_words(terms, plain);
    }
    // The word being typed is still incomplete: match what it may grow into.
    if (!terms.empty() && !terms.back().phrase && !query.empty() && !is_space(query.back()) &&
        query.back() != '"')
        terms.back().prefix = true;

    std::string out;
    for (auto const& term : terms) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back('"');
        for (char c : term.text) {
            if (c == '"')
                out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
        if (term.prefix)
            out.push_back('*');
    }
    return out;
}

Excerpt excerpt_from_marked(std::string_view marked) {
    Excerpt out;
    out.text.reserve(marked.size());
    std::uint32_t points = 0;
    bool pending_space = false;
    std::uint32_t open_at = 0;
    bool open = false;
    for (char c : marked) {
        if (c == mark_open) {
            if (pending_space) {
                out.text.push_back(' ');
                ++points;
                pending_space = false;
            }
            open_at = points;
            open = true;
            continue;
        }
        if (c == mark_close) {
            if (open && points > open_at)
                out.marks.push_back({open_at, points});
            open = false;
            continue;
        }
        if (is_space(c)) {
            pending_space = !out.text.empty();
            continue;
        }
        if (pending_space) {
            out.text.push_back(' ');
            ++points;
            pending_space = false;
        }
        out.text.push_back(c);
        // A code point begins at every byte that does not continue one.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++points;
    }
    return out;
}

std::string indexable_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // A heading's marks go at a line's start, and the one space after them; a line end stays.
        std::size_t marks = i;
        while (marks < text.size() && text[marks] == '#')
            ++marks;
        if (marks > i) {
            bool const space = marks < text.size() && text[marks] == ' ';
            if (space || marks == text.size() || text[marks] == '\n' || text[marks] == '\r')
                i = space ? marks + 1 : marks;
        }
        // The rest of the line as it is, in one piece.
        std::size_t const line_end = text.find('\n', i);
        std::size_t const next = line_end == std::string_view::npos ? text.size() : line_end + 1;
        out.append(text.data() + i, next - i);
        i = next;
    }
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == mark_open || c == mark_close; }, ' ');
    return out;
}

} // namespace vorrel::search
