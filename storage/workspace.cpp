#include "storage/workspace.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "storage/json_read.hpp"
#include "storage/workspace_scope.hpp"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>

namespace vorrel::storage {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::vector<std::string_view> const vorrel_subfolders = {
    "sessions", "media", "notes", "decisions", "issues", "bom", "code", "cad", "exports", "context",
};

std::string path_text(fs::path const& path) {
    return text::to_valid_utf8(platform::utf8_of(path));
}

Result<fs::path> workspace_root(platform::Environment const& environment) {
    auto const home = environment.get(platform::profile_variable);
    if (!home || home->empty() || !text::is_valid_utf8(*home))
        return Error{"Could not find USERPROFILE directory."};
    return platform::path_from_utf8(*home) / "Projects" / "Vorrels";
}

std::string vorrel_json(Vorrel const& vorrel) {
    Json json;
    json["name"] = vorrel.name;
    json["slug"] = vorrel.slug;
    json["kind"] = vorrel.kind;
    json["path"] = vorrel.path;
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string vorrel_readme(Vorrel const& vorrel) {
    std::string out;
    out += "# " + vorrel.name + "\n";
    out += "\n";
    out += "Project vorrel workspace.\n";
    out += "\n";
    out += "## Type\n";
    out += "\n";
    out += vorrel.kind + "\n";
    out += "\n";
    out += "## Purpose\n";
    out += "\n";
    out +=
        "This vorrel contains the project files, sessions, notes, media, decisions, issues, exports, and AI "
        "context for this project.\n";
    return out;
}

namespace {

struct VorrelFolder {
    std::string slug;
    fs::path folder;
};

// The folder a vorrel of this name lives in, named by its slug.
Result<VorrelFolder> vorrel_folder(platform::Environment const& environment, std::string_view name) {
    std::string slug = text::slug(name);
    // The folder is named by the ASCII letters and digits of the name; a name with none is not empty, and
    // saying so would be untrue.
    if (slug.empty())
        return Error{text::trim(name).empty() ? "Vorrel name cannot be empty."
                                              : "Vorrel name needs at least one letter a–z or digit 0–9 "
                                                "for its folder name."};
    fs::path const root = TRY(workspace_root(environment));
    // A long name gives a shorter folder name, never a refused one.
    slug = text::fit_slug(std::move(slug), platform::longest_file_name(root));
    fs::path folder = root / slug;
    return VorrelFolder{std::move(slug), std::move(folder)};
}

// The record a vorrel folder is listed with: its vorrel.json, or the fallback when that is not usable.
Vorrel listed_vorrel(fs::path const& folder) {
    fs::path const file = folder / "vorrel.json";
    // A descriptor that cannot be read (a stray byte, a folder or a pipe under its name, a file too
    // large) is treated like one that does not parse: one bad file must not hide every other vorrel.
    if (platform::can_examine(file)) {
        auto const stored = read_vorrel_file(file);
        if (stored && *stored)
            return **stored;
    }
    return fallback_vorrel(folder);
}

} // namespace

Result<std::optional<Vorrel>> existing_vorrel(platform::Environment const& environment,
                                              std::string_view name) {
    auto const place = TRY(vorrel_folder(environment, name));
    std::error_code error;
    if (!fs::is_directory(place.folder, error))
        return std::optional<Vorrel>{};
    return std::optional<Vorrel>{listed_vorrel(place.folder)};
}

Result<Vorrel> create_vorrel(platform::Environment const& environment, std::string_view name,
                             std::string_view kind) {
    auto [slug, folder] = TRY(vorrel_folder(environment, name));
    // A folder of that name may be there already, with links in it the writer would follow.
    auto const scope = TRY(WorkspaceScope::of(environment));
    for (fs::path const& target : {folder, folder / "vorrel.json", folder / "README.md"})
        TRY(scope.inside(target));
    TRY(platform::create_folders(folder));
    for (auto const subfolder : vorrel_subfolders)
        TRY(platform::create_folders(folder / subfolder));

    Vorrel vorrel{
        .name = std::string(name),
        .slug = std::move(slug),
        .kind = std::string(kind),
        .path = path_text(folder),
    };
    TRY(platform::write_file_atomic(folder / "vorrel.json", vorrel_json(vorrel)));
    TRY(platform::write_file_atomic(folder / "README.md", vorrel_readme(vorrel)));
    return vorrel;
}

Vorrel fallback_vorrel(fs::path const& folder) {
    std::string folder_name = platform::utf8_of(folder.filename());
    if (!text::is_valid_utf8(folder_name))
        folder_name = "unknown-vorrel";
    std::string name = folder_name;
    std::replace(name.begin(), name.end(), '-', ' ');
    return Vorrel{.name = name, .slug = folder_name, .kind = "Unknown", .path = path_text(folder)};
}

Result<std::optional<Vorrel>> read_vorrel_file(fs::path const& file) {
    auto const content = TRY(platform::read_text_file(file));
    Json const json = parse_outside_json<Json>(content);
    if (json.is_discarded() || !json.is_object())
        return std::optional<Vorrel>{};
    for (char const* key : {"name", "slug", "kind", "path"})
        if (!json.contains(key) || !json[key].is_string())
            return std::optional<Vorrel>{};
    return std::optional<Vorrel>{Vorrel{
        .name = json["name"].get<std::string>(),
        .slug = json["slug"].get<std::string>(),
        .kind = json["kind"].get<std::string>(),
        .path = json["path"].get<std::string>(),
    }};
}

void sort_by_name(std::vector<Vorrel>& vorrels) {
    std::vector<std::pair<std::string, Vorrel>> keyed;
    keyed.reserve(vorrels.size());
    for (auto& vorrel : vorrels)
        keyed.emplace_back(text::to_lower(vorrel.name), std::move(vorrel));
    std::stable_sort(keyed.begin(), keyed.end(), [](auto const& a, auto const& b) {
        // Byte order of UTF-8 is the order of unsigned bytes, not of (signed) char.
        return std::lexicographical_compare(
            a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    vorrels.clear();
    for (auto& [key, vorrel] : keyed)
        vorrels.push_back(std::move(vorrel));
}

Result<std::vector<Vorrel>> list_vorrels(platform::Environment const& environment) {
    fs::path const root = TRY(workspace_root(environment));
    std::error_code error;
    // Only whether the root can be examined counts here, not what it is.
    static_cast<void>(fs::status(root, error));
    if (error) {
        TRY(platform::create_folders(root));
        return std::vector<Vorrel>{};
    }

    std::vector<Vorrel> vorrels;
    fs::directory_iterator entries(root, error);
    if (error)
        return Error{platform::system_error_text(error)};
    for (auto it = entries; it != fs::directory_iterator{}; it.increment(error)) {
        if (error)
            return Error{platform::system_error_text(error)};
        std::error_code type_error;
        if (!it->is_directory(type_error))
            continue;
        vorrels.push_back(listed_vorrel(it->path()));
    }
    if (error)
        return Error{platform::system_error_text(error)};

    sort_by_name(vorrels);
    return vorrels;
}

Result<fs::path> resolve_vorrel_path(std::string_view path, WorkspaceScope const* scope) {
    std::string const trimmed{text::trim(path)};
    if (trimmed.empty())
        return Error{"Vorrel path is empty."};
    fs::path const given = platform::path_from_utf8(trimmed);
    if (!given.is_absolute())
        return Error{"Vorrel path must be an absolute path."};
    if (!platform::can_examine(given))
        return Error{"Vorrel path does not exist: " + text::shown_path(trimmed)};
    if (scope)
        TRY(scope->vorrel_folder(trimmed));
    auto canonical = platform::canonical_path(given);
    if (!canonical)
        return Error{"Could not resolve vorrel path: " + canonical.error()};
    return *canonical;
}

Result<fs::path> resolve_subfolder(std::string_view path, std::string_view folder,
                                   WorkspaceScope const* scope) {
    fs::path const root = TRY(resolve_vorrel_path(path, scope));
    std::string const name{text::trim(folder)};
    if (name.empty())
        return Error{"Folder name cannot be empty."};
    if (name.find("..") != std::string::npos || name.find_first_of("\\/:") != std::string::npos)
        return Error{"Invalid folder name."};
    fs::path const target = root / platform::path_from_utf8(name);
    // A subfolder that is a link out of the workspace is refused before anything is created through it.
    if (scope)
        TRY(scope->inside(target));
    TRY(platform::create_folders(target));
    auto canonical = platform::canonical_path(target);
    if (!canonical)
        return Error{"Could not resolve subfolder path: " + canonical.error()};
    return *canonical;
}

} // namespace vorrel::storage
