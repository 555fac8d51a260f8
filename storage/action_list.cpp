#include "storage/action_list.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <unordered_set>

namespace vorrel::storage {

namespace {

// JavaScript's \s for the bytes a bullet or number is followed by; other Unicode spaces are trimmed by
// `text::trim` where the page's `trim()` would.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Drops "<marker><spaces>" from the start when at least one space follows the marker.
std::string_view drop_marker(std::string_view text, std::size_t marker_size) {
    std::size_t at = marker_size;
    while (at < text.size() && is_space(text[at]))
        ++at;
    return at > marker_size ? text.substr(at) : text;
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

// How many bytes follow `inner`, a view into `outer`, to the end of `outer`.
std::size_t trailing_blanks(std::string const& outer, std::string_view inner) {
    if (inner.empty())
        return 0;
    return outer.size() - static_cast<std::size_t>(inner.data() - outer.data()) - inner.size();
}

std::string retag(std::string_view action, ActionColumn column) {
    return std::string(tags_of(column).tag) + " " + strip_tags(action);
}

} // namespace

std::string clean_action_line(std::string_view line) {
    std::string_view text = text::trim(line);
    if (!text.empty() && (text[0] == '-' || text[0] == '*'))
        text = drop_marker(text, 1);
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits > 0 && digits < text.size() && text[digits] == '.')
        text = drop_marker(text, digits + 1);
    return std::string(text::trim(text));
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
        std::string_view const line = text::trim(text.substr(start, end - start));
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
    return std::string(text::trim(out));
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
            // trimStart: the trailing blanks go with the final trim.
            std::string_view const rest = text::trim(std::string_view(text).substr(tag->size()));
            text = std::string(rest) + text.substr(text.size() - trailing_blanks(text, rest));
        }
    }
    return std::string(text::trim(text));
}

std::string add_action(std::string_view text, ActionColumn column, std::string_view typed) {
    auto lists = parse_action_list(text);
    lists.active.insert(lists.active.begin(), retag(typed, column));
    return write_action_list(lists.active, lists.completed);
}

} // namespace vorrel::storage
