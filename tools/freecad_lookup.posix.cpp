/*
 * Gives the POSIX checks for the FreeCAD lookup: a program is a path that stat finds to be a
 * regular file and that access lets this user execute. The PATH search splits the variable on ':'
 * and answers the first absolute folder that holds such a file.
 */
#include "tools/freecad_lookup.hpp"
#include "tools/freecad_lookup_detail.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace vorrel::tools {

namespace fs = std::filesystem;

namespace {

bool is_executable_file(fs::path const& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

bool passes(fs::path const& path, FileCheck check) {
    if (check == FileCheck::ExecutableFile)
        return is_executable_file(path);
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<fs::path> find_executable_on_path(std::optional<std::string> const& path_variable,
                                                std::string const& name, std::optional<std::string> const&) {
    // A name holding '/' is a path rather than a PATH name, so it is refused instead of being
    // joined to each folder; PATHEXT is ignored here.
    if (!path_variable || name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    std::string_view rest = *path_variable;
    while (true) {
        std::size_t const colon = rest.find(':');
        // An empty segment, as in "a::b" or after a trailing ':', makes an empty, relative path
        // and is skipped.
        fs::path const folder{std::string(rest.substr(0, colon))};
        if (folder.is_absolute() && is_executable_file(folder / name))
            return folder / name;
        if (colon == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

} // namespace vorrel::tools
