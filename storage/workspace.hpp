#pragma once

#include "platform/result.hpp"
#include "platform/services.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::storage {

struct Vorrel {
    std::string name;
    std::string slug;
    std::string kind;
    std::string path;

    bool operator==(Vorrel const&) const = default;
};

// The ten subfolders of every vorrel, in the order they are created.
extern std::vector<std::string_view> const vorrel_subfolders;

Result<std::filesystem::path> workspace_root(platform::Environment const& environment);

Result<Vorrel> create_vorrel(platform::Environment const& environment, std::string_view name,
                             std::string_view kind);
// The vorrel whose folder creating `name` would use, as the launcher lists it (its vorrel.json, or the
// fallback record); nothing when no such folder exists. The name is refused as create_vorrel refuses it.
Result<std::optional<Vorrel>> existing_vorrel(platform::Environment const& environment,
                                              std::string_view name);
Result<std::vector<Vorrel>> list_vorrels(platform::Environment const& environment);

// Orders by lower-cased name, byte by byte, keeping the order of equal names.
void sort_by_name(std::vector<Vorrel>& vorrels);

// The record a folder stands for when it has no usable vorrel.json.
Vorrel fallback_vorrel(std::filesystem::path const& folder);

// Reads vorrel.json of a folder: the record, nothing when it does not parse as one, or the read error.
Result<std::optional<Vorrel>> read_vorrel_file(std::filesystem::path const& file);

std::string vorrel_json(Vorrel const& vorrel);
std::string vorrel_readme(Vorrel const& vorrel);

class WorkspaceScope;

// Path rules applied to paths sent by the page before an outside program is started. A relative path is
// refused: it would name a folder of wherever the program was started. With a scope, the vorrel must be one
// of its vorrel folders and the subfolder must lie inside it before it is created.
Result<std::filesystem::path> resolve_vorrel_path(std::string_view path,
                                                  WorkspaceScope const* scope = nullptr);
Result<std::filesystem::path> resolve_subfolder(std::string_view path, std::string_view folder,
                                                WorkspaceScope const* scope = nullptr);

// A path as text, with anything that is not valid text replaced by U+FFFD.
std::string path_text(std::filesystem::path const& path);

} // namespace vorrel::storage
