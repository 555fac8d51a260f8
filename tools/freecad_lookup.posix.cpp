#include "tools/freecad_lookup.hpp"

#include "platform/text.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace vorrel::tools {

namespace fs = std::filesystem;

namespace {

bool is_executable_file(fs::path const& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool passes(fs::path const& path, FileCheck check) {
    if (check == FileCheck::ExecutableFile)
        return is_executable_file(path);
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool named_like_freecad(fs::path const& entry) {
    std::string const name = entry.filename().native();
    // A name that is not valid text matches nothing.
    return text::is_valid_utf8(name) && text::to_lower(name).find("freecad") != std::string::npos;
}

std::optional<fs::path> search_root(fs::path const& root, FreeCadPlaces const& places) {
    std::error_code error;
    fs::directory_iterator entries(root, error);
    // A root that is missing or cannot be listed is skipped without a word.
    if (error)
        return std::nullopt;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error)
            return std::nullopt;
        fs::path const entry = entries->path();
        if (!named_like_freecad(entry))
            continue;
        if (places.entry_may_be_program && passes(entry, places.check))
            return entry;
        std::error_code ignored;
        if (!fs::is_directory(entry, ignored))
            continue;
        for (auto const& inside : places.inside_folder)
            if (passes(entry / inside, places.check))
                return entry / inside;
    }
    return std::nullopt;
}

} // namespace

std::optional<fs::path> find_executable_on_path(std::optional<std::string> const& path_variable,
                                                std::string const& name, std::optional<std::string> const&) {
    if (!path_variable || name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    std::string_view rest = *path_variable;
    while (true) {
        std::size_t const colon = rest.find(':');
        fs::path const folder{std::string(rest.substr(0, colon))};
        if (folder.is_absolute() && is_executable_file(folder / name))
            return folder / name;
        if (colon == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

std::optional<fs::path> find_freecad(FreeCadPlaces const& places, PathLookup const& find_on_path) {
    for (auto const& name : places.path_names)
        if (auto found = find_on_path(name))
            return found;
    for (auto const& candidate : places.candidates)
        if (passes(candidate, places.check))
            return candidate;
    for (auto const& root : places.search_roots)
        if (auto found = search_root(root, places))
            return found;
    return std::nullopt;
}

} // namespace vorrel::tools
