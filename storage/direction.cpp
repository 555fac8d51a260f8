/*
 * Reads and writes a vorrel's project direction as a Markdown document of five headed sections in
 * notes/project-direction.md, and reads the older start-here.md only when the newer file is
 * absent. Saving renders the five texts under fixed headings and replaces the file atomically
 * after creating notes/. Reading takes each text back by its heading through read_section.
 * save_direction_if_unchanged reads before writing, so an edit based on a stale copy is refused.
 * Each function that touches the file system first refuses or ignores a relative vorrel path.
 */
#include "storage/direction.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "storage/session_format.hpp"

namespace vorrel::storage {

namespace fs = std::filesystem;

Result<void> require_absolute_vorrel_path(fs::path const& vorrel) {
    if (!vorrel.is_absolute())
        return Error{"Vorrel path must be an absolute path."};
    return {};
}

fs::path direction_document_path(fs::path const& vorrel) {
    return vorrel / "notes" / "project-direction.md";
}

fs::path legacy_direction_document_path(fs::path const& vorrel) {
    return vorrel / "start-here.md";
}

std::string render_direction(ProjectDirection const& direction) {
    std::string out = "# Project Direction\n\n";
    out += "## Project Goal\n" + direction.goal + "\n\n";
    out += "## Current Stage\n" + direction.stage + "\n\n";
    out += "## Problem Being Solved\n" + direction.problem + "\n\n";
    out += "## Key Constraints\n" + direction.constraints + "\n\n";
    out += "## Next Action\n" + direction.next_action + "\n";
    return out;
}

Result<void> save_start_here(fs::path const& vorrel, ProjectDirection const& direction) {
    TRY(require_absolute_vorrel_path(vorrel));
    TRY(platform::create_folders(vorrel / "notes"));
    // Only the new path is written; an existing start-here.md stays on disk but is never read
    // again once this file can be examined.
    return platform::write_file_atomic(direction_document_path(vorrel), render_direction(direction));
}

Result<ProjectDirection> read_project_direction(fs::path const& vorrel) {
    // A relative path names no vorrel; answering the defaults keeps the program's own folder out of reach.
    if (!vorrel.is_absolute())
        return ProjectDirection{};
    fs::path document = direction_document_path(vorrel);
    // project-direction.md wins whenever it can be examined, and having neither file gives five
    // empty texts rather than an error.
    if (!platform::can_examine(document)) {
        document = legacy_direction_document_path(vorrel);
        if (!platform::can_examine(document))
            return ProjectDirection{};
    }
    auto const read = platform::read_text_file(document);
    // The context pack reads the direction among many files; the text says which one failed.
    if (!read)
        return Error{read.error() + ": " + text::shown_path(platform::utf8_of(document))};
    auto const& text = *read;
    return ProjectDirection{
        .goal = read_section(text, "Project Goal"),
        .stage = read_section(text, "Current Stage"),
        .problem = read_section(text, "Problem Being Solved"),
        .constraints = read_section(text, "Key Constraints"),
        .next_action = read_section(text, "Next Action"),
    };
}

Result<void> save_direction_if_unchanged(fs::path const& vorrel, ProjectDirection const& direction,
                                         ProjectDirection const& expected) {
    TRY(require_absolute_vorrel_path(vorrel));
    // The comparison is the defaulted field-by-field equality, so a missing document reads as five
    // empty texts and matches an all-empty expected record.
    if (TRY(read_project_direction(vorrel)) != expected)
        return Error{direction_changed_elsewhere_text};
    return save_start_here(vorrel, direction);
}

bool start_here_exists(fs::path const& vorrel) {
    if (!vorrel.is_absolute())
        return false;
    return platform::can_examine(direction_document_path(vorrel)) ||
           platform::can_examine(legacy_direction_document_path(vorrel));
}

} // namespace vorrel::storage
