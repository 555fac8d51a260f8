#include "storage/secret_scan.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace vorrel::storage {

namespace {

// Character sets, one bit each, in one table indexed by byte.
enum : unsigned char {
    Upper = 1,     // A-Z
    Lower = 2,     // a-z
    Digit = 4,     // 0-9
    Dash = 8,      // - and _
    Base64 = 16,   // + / =
    HexLower = 32, // 0-9 a-f
};
constexpr unsigned char Alnum = Upper | Lower | Digit;
// A word: the characters every token is made of, so that a token is always one word or a few joined by dots.
constexpr unsigned char Word = Alnum | Dash;

constexpr std::array<unsigned char, 256> classes = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = Upper;
    for (int c = 'a'; c <= 'z'; ++c)
        table[c] = Lower;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = Digit | HexLower;
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] |= HexLower;
    table['-'] = table['_'] = Dash;
    table['+'] = table['/'] = table['='] = Base64;
    return table;
}();

bool is(char c, unsigned char set) {
    return (classes[static_cast<unsigned char>(c)] & set) != 0;
}

bool all_of(std::string_view text, unsigned char set) {
    for (char const c : text)
        if (!is(c, set))
            return false;
    return true;
}

// The end of the run of `set` characters starting at `at`.
std::size_t run_end(std::string_view text, std::size_t at, unsigned char set) {
    while (at < text.size() && is(text[at], set))
        ++at;
    return at;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ends_with_nocase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    text = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(text[i]) != suffix[i])
            return false;
    return true;
}

bool contains_nocase(std::string_view text, std::string_view piece) {
    for (std::size_t at = 0; at + piece.size() <= text.size(); ++at)
        if (ends_with_nocase(text.substr(0, at + piece.size()), piece))
            return true;
    return false;
}

// A token that is one word: a fixed prefix, then only characters of `set`, as many as `min` to `max`.
struct PrefixRule {
    std::string_view prefix;
    unsigned char set;
    std::size_t min;
    std::size_t max;
    std::string_view rule;
};

constexpr std::size_t any_length = 4096;

// Checked in order, the longer of two prefixes that share a start first.
constexpr PrefixRule prefix_rules[] = {
    {"AKIA", Upper | Digit, 16, 16, "aws-access-key-id"},
    {"ASIA", Upper | Digit, 16, 16, "aws-access-key-id"},
    {"ABIA", Upper | Digit, 16, 16, "aws-access-key-id"},
    {"ACCA", Upper | Digit, 16, 16, "aws-access-key-id"},
    {"AIza", Word, 35, 35, "google-api-key"},
    {"ghp_", Alnum, 36, 36, "github-token"},
    {"gho_", Alnum, 36, 36, "github-token"},
    {"ghu_", Alnum, 36, 36, "github-token"},
    {"ghs_", Alnum, 36, 36, "github-token"},
    {"ghr_", Alnum, 36, 36, "github-token"},
    {"github_pat_", Alnum | Dash, 70, any_length, "github-token"},
    {"glpat-", Word, 20, any_length, "gitlab-token"},
    {"glptt-", Word, 20, any_length, "gitlab-token"},
    {"glrt-", Word, 20, any_length, "gitlab-token"},
    {"gldt-", Word, 20, any_length, "gitlab-token"},
    {"xoxb-", Alnum | Dash, 20, any_length, "slack-token"},
    {"xoxp-", Alnum | Dash, 20, any_length, "slack-token"},
    {"xoxa-", Alnum | Dash, 20, any_length, "slack-token"},
    {"xoxr-", Alnum | Dash, 20, any_length, "slack-token"},
    {"xoxs-", Alnum | Dash, 20, any_length, "slack-token"},
    {"xoxe-", Alnum | Dash, 20, any_length, "slack-token"},
    {"xapp-", Alnum | Dash, 20, any_length, "slack-token"},
    {"sk_live_", Alnum, 24, any_length, "stripe-key"},
    {"sk_test_", Alnum, 24, any_length, "stripe-key"},
    {"sk-ant-", Word, 32, any_length, "anthropic-key"},
    {"sk-", Word, 32, any_length, "openai-key"},
    {"rk_live_", Alnum, 24, any_length, "stripe-key"},
    {"rk_test_", Alnum, 24, any_length, "stripe-key"},
    {"npm_", Alnum, 36, 36, "npm-token"},
    {"pypi-AgEIcHlwaS5vcmc", Word, 50, any_length, "pypi-token"},
    {"hf_", Alnum, 34, 34, "huggingface-token"},
    {"SK", HexLower, 32, 32, "twilio-api-key"},
};

// The rules of each first character, [first, last) in the table above (which keeps them together).
struct RuleRange {
    unsigned char first = 0;
    unsigned char last = 0;
};
constexpr std::array<RuleRange, 256> rules_by_start = [] {
    std::array<RuleRange, 256> table{};
    for (std::size_t i = 0; i < std::size(prefix_rules); ++i) {
        auto& range = table[static_cast<unsigned char>(prefix_rules[i].prefix[0])];
        if (range.first == range.last)
            range.first = static_cast<unsigned char>(i);
        range.last = static_cast<unsigned char>(i + 1);
    }
    return table;
}();

// No prefix rule matches a shorter word: most words of a text are passed over on their length alone.
constexpr std::size_t shortest_prefix_token = [] {
    std::size_t shortest = any_length;
    for (auto const& r : prefix_rules)
        shortest = std::min(shortest, r.prefix.size() + r.min);
    return shortest;
}();

std::optional<SecretMatch> prefix_match(std::string_view word, std::size_t at) {
    auto const range = rules_by_start[static_cast<unsigned char>(word[0])];
    for (auto const& r : std::span(prefix_rules).subspan(range.first, range.last - range.first)) {
        if (!word.starts_with(r.prefix))
            continue;
        std::string_view const rest = word.substr(r.prefix.size());
        // A word takes one rule: "sk-ant-..." too short for Anthropic is not an OpenAI key either.
        if (rest.size() >= r.min && rest.size() <= r.max && all_of(rest, r.set))
            return SecretMatch{at, word.size(), r.rule};
        return std::nullopt;
    }
    return std::nullopt;
}

// "SG." + 22 + "." + 43 characters of a web-safe base64.
std::optional<SecretMatch> sendgrid_match(std::string_view text, std::size_t at, std::size_t word_end) {
    if (word_end - at != 2 || text.compare(at, 3, "SG.") != 0)
        return std::nullopt;
    std::size_t const first_end = run_end(text, at + 3, Word);
    if (first_end - (at + 3) != 22 || first_end >= text.size() || text[first_end] != '.')
        return std::nullopt;
    std::size_t const second_end = run_end(text, first_end + 1, Word);
    if (second_end - (first_end + 1) != 43)
        return std::nullopt;
    return SecretMatch{at, second_end - at, "sendgrid-key"};
}

// Header, payload and signature in web-safe base64, joined by dots; header and payload are JSON objects, so
// both start with "eyJ".
std::optional<SecretMatch> web_token_match(std::string_view text, std::size_t at, std::size_t word_end) {
    if (word_end - at < 10 || text.compare(at, 3, "eyJ") != 0 || word_end >= text.size() ||
        text[word_end] != '.')
        return std::nullopt;
    std::size_t const payload = word_end + 1;
    std::size_t const payload_end = run_end(text, payload, Word);
    if (payload_end - payload < 10 || text.compare(payload, 3, "eyJ") != 0 || payload_end >= text.size() ||
        text[payload_end] != '.')
        return std::nullopt;
    std::size_t const signature_end = run_end(text, payload_end + 1, Word);
    if (signature_end - (payload_end + 1) < 16)
        return std::nullopt;
    return SecretMatch{at, signature_end - at, "jwt"};
}

// "-----BEGIN <label>-----" with a label ending in "PRIVATE KEY", at `at`; the end of the marker.
std::optional<std::size_t> pem_marker_end(std::string_view text, std::size_t at, std::string_view word) {
    if (!text.substr(at).starts_with(word))
        return std::nullopt;
    std::size_t label_end = at + word.size();
    while (label_end < text.size() && label_end - at < 80 &&
           (is(text[label_end], Upper | Digit) || text[label_end] == ' '))
        ++label_end;
    std::string_view const label = text.substr(at + word.size(), label_end - at - word.size());
    if (!label.ends_with("PRIVATE KEY") || text.compare(label_end, 5, "-----") != 0)
        return std::nullopt;
    return label_end + 5;
}

// A line of a key's body as the pack may hold it: base64, perhaps after a note's "- Section: ".
bool is_key_body_line(std::string_view line) {
    if (line.starts_with("- ")) {
        auto const colon = line.find(": ");
        if (colon != std::string_view::npos)
            line = line.substr(colon + 2);
    }
    return line.size() >= 16 && all_of(line, Alnum | Base64);
}

std::optional<SecretMatch> private_key_match(std::string_view text, std::size_t at) {
    auto const header_end = pem_marker_end(text, at, "-----BEGIN ");
    if (!header_end)
        return std::nullopt;
    // The body of a large key is a few kilobytes, more with a note's prefix on every line.
    constexpr std::size_t search = 1 << 20;
    std::string_view const after = text.substr(*header_end, search);
    for (auto end = after.find("-----END "); end != std::string_view::npos;
         end = after.find("-----END ", end + 1)) {
        if (auto const footer_end = pem_marker_end(text, *header_end + end, "-----END "))
            return SecretMatch{at, *footer_end - at, "private-key"};
    }
    // No end marker (a key pasted in part): the header and the base64 lines after it.
    std::size_t end = *header_end;
    while (end < text.size() && text[end] == '\n') {
        std::size_t const line_end = std::min(text.find('\n', end + 1), text.size());
        if (!is_key_body_line(text.substr(end + 1, line_end - end - 1)))
            break;
        end = line_end;
    }
    return SecretMatch{at, end - at, "private-key"};
}

std::optional<SecretMatch> token_match(std::string_view text, std::size_t at, std::size_t word_end) {
    std::string_view const word = text.substr(at, word_end - at);
    switch (word[0]) {
    case 'e':
        return web_token_match(text, at, word_end);
    case '-':
        return word == "-----BEGIN" ? private_key_match(text, at) : std::nullopt;
    case 'S':
        if (word.size() == 2)
            return sendgrid_match(text, at, word_end);
        break;
    default:
        break;
    }
    return word.size() >= shortest_prefix_token ? prefix_match(word, at) : std::nullopt;
}

// Whether a word of this length and first character may start a token; false for nearly all words of prose.
bool may_start_token(char first, std::size_t length) {
    return length >= shortest_prefix_token || (first == 'e' && length >= 10) ||
           (first == 'S' && length == 2) || (first == '-' && length == 10);
}

// The last characters of the names below, either case.
constexpr std::array<bool, 256> name_ends = [] {
    std::array<bool, 256> table{};
    for (unsigned char const c : {'y', 'Y', 't', 'T', 'n', 'N', 'd', 'D'})
        table[c] = true;
    return table;
}();

// Whether a word ends as the name of a secret does: key, secret, token, password, passwd, pwd.
bool names_a_secret(std::string_view word) {
    switch (lower(word.back())) {
    case 'y':
        return ends_with_nocase(word, "key");
    case 't':
        return ends_with_nocase(word, "secret");
    case 'n':
        return ends_with_nocase(word, "token");
    case 'd':
        return ends_with_nocase(word, "pwd") || ends_with_nocase(word, "passwd") ||
               ends_with_nocase(word, "password");
    default:
        return false;
    }
}

// After a name that ends like a secret's: `= value`, `: "value"`, `=> 'value'` and the like. A value of 20
// or more characters mixing letters and digits is a warning; forty of base64 under an AWS secret's name is
// that key.
std::optional<SecretMatch> assignment_match(std::string_view text, std::string_view name, std::size_t at) {
    if (at < text.size() && (text[at] == '"' || text[at] == '\''))
        ++at;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at >= text.size() || (text[at] != '=' && text[at] != ':'))
        return std::nullopt;
    ++at;
    if (at < text.size() && text[at] == '>')
        ++at;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at < text.size() && (text[at] == '"' || text[at] == '\''))
        ++at;
    std::size_t const end = run_end(text, at, Word | Base64);
    std::size_t length = end - at;
    // A value the specific rules know is theirs, found when the scan reaches it.
    std::size_t const word_end = run_end(text, at, Word);
    if (word_end > at && token_match(text, at, word_end))
        return std::nullopt;
    if (length == 40 && all_of(text.substr(at, 40), Alnum | Base64) && contains_nocase(name, "secret") &&
        (contains_nocase(name, "aws") || contains_nocase(name, "access")))
        return SecretMatch{at, length, "aws-secret-access-key"};
    if (length < 20)
        return std::nullopt;
    bool letter = false;
    bool digit = false;
    for (char const c : text.substr(at, length)) {
        letter = letter || is(c, Upper | Lower);
        digit = digit || is(c, Digit);
    }
    if (!letter || !digit)
        return std::nullopt;
    return SecretMatch{at, length, "generic-secret", true};
}

// "scheme://user:password@host": the password alone.
std::optional<SecretMatch> url_password_match(std::string_view text, std::size_t colon) {
    std::size_t const start = colon + 3;
    std::size_t const limit = std::min(text.size(), start + 512);
    std::size_t user_end = std::string_view::npos;
    std::size_t at_sign = std::string_view::npos;
    for (std::size_t i = start; i < limit; ++i) {
        char const c = text[i];
        if (c == '/' || c == '?' || c == '#' || c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '"' ||
            c == '\'' || c == '<' || c == '>' || c == '`' || c == ')')
            break;
        if (c == ':' && user_end == std::string_view::npos)
            user_end = i;
        if (c == '@')
            at_sign = i;
    }
    if (user_end == std::string_view::npos || at_sign == std::string_view::npos || at_sign <= user_end + 1)
        return std::nullopt;
    return SecretMatch{user_end + 1, at_sign - user_end - 1, "url-password"};
}

} // namespace

std::vector<SecretMatch> find_secrets(std::string_view text) {
    std::vector<SecretMatch> found;
    std::size_t const n = text.size();
    std::size_t i = 0;
    while (i < n) {
        char const c = text[i];
        if (!is(c, Word)) {
            // "://" after a scheme's name.
            if (c == ':' && i > 0 && is(text[i - 1], Alnum) && text.compare(i + 1, 2, "//") == 0) {
                if (auto const match = url_password_match(text, i)) {
                    found.push_back(*match);
                    i = match->offset + match->length;
                    continue;
                }
            }
            ++i;
            continue;
        }
        std::size_t const start = i;
        i = run_end(text, i, Word);
        // Most words are neither long enough for a token nor end as a secret's name: two lookups pass them.
        bool const token_like = may_start_token(c, i - start);
        if (!token_like && !name_ends[static_cast<unsigned char>(text[i - 1])])
            continue;
        std::optional<SecretMatch> match;
        if (token_like)
            match = token_match(text, start, i);
        if (!match && names_a_secret(text.substr(start, i - start)))
            match = assignment_match(text, text.substr(start, i - start), i);
        if (match) {
            found.push_back(*match);
            i = match->offset + match->length;
        }
    }
    return found;
}

bool any_redactable(std::vector<SecretMatch> const& matches) {
    for (auto const& match : matches)
        if (!match.warning_only)
            return true;
    return false;
}

std::string redact_secrets(std::string_view text, std::vector<SecretMatch> const& matches) {
    std::string out;
    out.reserve(text.size() + 64);
    std::size_t copied = 0;
    for (auto const& match : matches) {
        if (match.warning_only)
            continue;
        out.append(text.substr(copied, match.offset - copied));
        out.append("[REDACTED:").append(match.rule).append("]");
        copied = match.offset + match.length;
    }
    out.append(text.substr(copied));
    return out;
}

} // namespace vorrel::storage
