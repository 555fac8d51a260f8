#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::storage {

// The action list text held in a direction's `next_action`: an "### Active" and a "### Completed" list of
// "- " lines, with a bracketed tag at the start of an active action naming its board column. These are the
// page's rules (ui/src/lib/action-list.ts, ui/src/features/actions/action-rules.ts) for the readers and
// writers outside it; both give the same lists and the same bytes.

struct ActionLists {
    std::vector<std::string> active;
    std::vector<std::string> completed;
};

// Strips a typed or pasted bullet ("- ", "* ") and then a list number ("3. ") from one line.
std::string clean_action_line(std::string_view line);

// Entries that differ only in letter case are one entry; the first occurrence wins.
std::vector<std::string> drop_case_duplicates(std::vector<std::string> entries);

ActionLists parse_action_list(std::string_view text);
std::string write_action_list(std::vector<std::string> const& active,
                              std::vector<std::string> const& completed);

// The board's four columns, left to right.
enum class ActionColumn { Low, High, InProgress, Blocked };
inline constexpr std::array<ActionColumn, 4> action_columns = {
    ActionColumn::Low, ActionColumn::High, ActionColumn::InProgress, ActionColumn::Blocked};

// "low", "high", "in-progress", "blocked": the names outside callers use for a column.
std::string_view column_name(ActionColumn column);
std::optional<ActionColumn> column_named(std::string_view name);

// The column an action's leading tag puts it in; an action without one is high priority.
ActionColumn column_of(std::string_view action);
// The action's text without its leading tags.
std::string strip_tags(std::string_view action);
// A new action at the front of the active list, with the column's tag in place of any it was typed with.
std::string add_action(std::string_view text, ActionColumn column, std::string_view typed);

} // namespace vorrel::storage
