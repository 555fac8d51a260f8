#pragma once

#include "platform/result.hpp"

#include <filesystem>
#include <string>

namespace vorrel::storage {

// The five texts of a vorrel's direction; `next_action` holds the page's whole action list text.
struct ProjectDirection {
    std::string goal{};
    std::string stage{};
    std::string problem{};
    std::string constraints{};
    std::string next_action{};

    bool operator==(ProjectDirection const&) const = default;
};

// notes/project-direction.md inside the vorrel folder, and the older start-here.md that is only read.
std::filesystem::path direction_document_path(std::filesystem::path const& vorrel);
std::filesystem::path legacy_direction_document_path(std::filesystem::path const& vorrel);

// The document layout; every value goes in exactly as given.
std::string render_direction(ProjectDirection const& direction);

// Creates notes/ with its parents and replaces the direction document whole. A relative or empty vorrel path
// is refused, since it would land in whatever folder the program was started from.
Result<void> save_start_here(std::filesystem::path const& vorrel, ProjectDirection const& direction);

// What a save answers when the document no longer reads as the record the caller based its change on.
inline constexpr char const* direction_changed_elsewhere_text =
    "The project direction was changed elsewhere since it was read. Nothing was saved.";

// Saves `direction` only while the document still reads as `expected`: a caller that changed an older copy
// is refused rather than dropping what was written since. Run where writes are serialised (the host's one
// writer thread), the read and the write cannot interleave with another save.
Result<void> save_direction_if_unchanged(std::filesystem::path const& vorrel,
                                         ProjectDirection const& direction, ProjectDirection const& expected);

// The direction document, else the legacy one, else five empty texts. Reading fails only when the chosen
// file cannot be read as UTF-8.
Result<ProjectDirection> read_project_direction(std::filesystem::path const& vorrel);

// Whether either document can be examined; never fails.
bool start_here_exists(std::filesystem::path const& vorrel);

// The one text every storage command answers for a vorrel path that is empty or relative.
Result<void> require_absolute_vorrel_path(std::filesystem::path const& vorrel);

} // namespace vorrel::storage
