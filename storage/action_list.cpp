#include "storage/action_list.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <unordered_set>

namespace vorrel::storage {

namespace {

// The length in bytes of the white space character of JavaScript (its `\s`, which `trim()` also strips) that
// starts at `at`, or 0. The page's rules run on that set, which is not quite the core's: U+FEFF is white
// space there and U+0085 is not.
std::size_t js_space_at(std::string_view text, std::size_t at) {
    auto const byte = [&text](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    };
    unsigned char const first = byte(at);
    if ((first >= 0x09 && first <= 0x0D) || first == 0x20)
        return 1;
    if (first == 0xC2 && byte(at + 1) == 0xA0)
        return 2;
    unsigned const code = (unsigned(first) << 16) | (unsigned(byte(at + 1)) << 8) | byte(at + 2);
    bool const space = code == 0xE19A80 || (code >= 0xE28080 && code <= 0xE2808A) || code == 0xE280A8 ||
                       code == 0xE280A9 || code == 0xE280AF || code == 0xE2819F || code == 0xE38080 ||
                       code == 0xEFBBBF;
    return space ? 3 : 0;
}

std::string_view trim_start(std::string_view text) {
    std::size_t at = 0;
    while (std::size_t const length = js_space_at(text, at))
        at += length;
    return text.substr(at);
}

// JavaScript's `trim()`.
std::string_view trim(std::string_view text) {
    text = trim_start(text);
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
            if (js_space_at(text, text.size() - length) == length) {
                text.remove_suffix(length);
                trimmed = true;
                break;
            }
        }
    }
    return text;
}

// Drops "<marker><white space>" from the start when at least one white space character follows the marker.
std::string_view drop_marker(std::string_view text, std::size_t marker_size) {
    std::string_view const rest = trim_start(text.substr(marker_size));
    return rest.size() < text.size() - marker_size ? rest : text;
}

struct ColumnTags {
    ActionColumn column;
    std::string_view name;
    std::string_view tag;                       // the tag the column writes
    std::array<std::string_view, 4> recognised; // lower-case; empty entries end the list
};

constexpr ColumnTags column_tags[] = {
    {ActionColumn::Low, "low", "[Low]", {"[low]", "[low priority]", "[later]", "[prio low]"}},
    {ActionColumn::High, "high", "[High]", {"[high]", "[high priority]", "[urgent]", "[prio high]"}},
    {ActionColumn::InProgress, "in-progress", "[In Progress]", {"[in progress]", "[doing]", "[wip]"}},
    {ActionColumn::Blocked, "blocked", "[Blocked]", {"[blocked]", "[blocker]", "[waiting]"}},
};

ColumnTags const& tags_of(ActionColumn column) {
    return column_tags[static_cast<std::size_t>(column)];
}

// The recognised tag the text opens with, matched without regard to case.
std::optional<std::string_view> leading_tag(std::string_view text, ActionColumn column) {
    std::string const lower = text::to_lower(text);
    for (auto const tag : tags_of(column).recognised)
        if (!tag.empty() && std::string_view(lower).starts_with(tag))
            return tag;
    return std::nullopt;
}

std::string retag(std::string_view action, ActionColumn column) {
    return std::string(tags_of(column).tag) + " " + strip_tags(action);
}

} // namespace

std::string clean_action_line(std::string_view line) {
    std::string_view text = trim(line);
    if (!text.empty() && (text[0] == '-' || text[0] == '*'))
        text = drop_marker(text, 1);
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits > 0 && digits < text.size() && text[digits] == '.')
        text = drop_marker(text, digits + 1);
    return std::string(trim(text));
}

std::vector<std::string> drop_case_duplicates(std::vector<std::string> entries) {
    std::unordered_set<std::string> seen;
    std::erase_if(entries,
                  [&seen](std::string const& entry) { return !seen.insert(text::to_lower(entry)).second; });
    return entries;
}

ActionLists parse_action_list(std::string_view text) {
    ActionLists lists;
    bool completed = false;
    bool header_seen = false;
    // Splitting at "\n" after "\r\n" became "\n" leaves a lone "\r" inside a line, as the page's split does;
    // trimming takes it off a line's end either way.
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view const line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        std::string const lower = text::to_lower(line);
        bool const active_header = lower.starts_with("### active");
        if (active_header || lower.starts_with("### completed")) {
            completed = !active_header;
            header_seen = true;
            continue;
        }
        if (line.starts_with('#'))
            continue;
        std::string cleaned = clean_action_line(line);
        if (cleaned.empty())
            continue;
        // Text without headers, as older documents and hand edits have it, is all active.
        (header_seen && completed ? lists.completed : lists.active).push_back(std::move(cleaned));
    }
    lists.active = drop_case_duplicates(std::move(lists.active));
    lists.completed = drop_case_duplicates(std::move(lists.completed));
    return lists;
}

std::string write_action_list(std::vector<std::string> const& active,
                              std::vector<std::string> const& completed) {
    std::string out = "### Active";
    for (auto const& action : drop_case_duplicates(active))
        out += "\n- " + action;
    out += "\n\n### Completed";
    for (auto const& entry : drop_case_duplicates(completed))
        out += "\n- " + entry;
    return std::string(trim(out));
}

std::string_view column_name(ActionColumn column) {
    return tags_of(column).name;
}

std::optional<ActionColumn> column_named(std::string_view name) {
    for (auto const& tags : column_tags)
        if (tags.name == name)
            return tags.column;
    return std::nullopt;
}

ActionColumn column_of(std::string_view action) {
    // The families are tried low, in progress, blocked; the rest is high.
    for (auto const column : {ActionColumn::Low, ActionColumn::InProgress, ActionColumn::Blocked})
        if (leading_tag(action, column))
            return column;
    return ActionColumn::High;
}

std::string strip_tags(std::string_view action) {
    // Each family is removed at most once, and only where it stands at the start when its turn comes.
    std::string text(action);
    for (auto const column :
         {ActionColumn::InProgress, ActionColumn::High, ActionColumn::Low, ActionColumn::Blocked}) {
        if (auto const tag = leading_tag(text, column)) {
            text = std::string(trim_start(std::string_view(text).substr(tag->size())));
        }
    }
    return std::string(trim(text));
}

std::string add_action(std::string_view text, ActionColumn column, std::string_view typed) {
    auto lists = parse_action_list(text);
    lists.active.insert(lists.active.begin(), retag(typed, column));
    return write_action_list(lists.active, lists.completed);
}

} // namespace vorrel::storage
