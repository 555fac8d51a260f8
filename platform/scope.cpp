#include "platform/scope.hpp"

#include "platform/fs.hpp"
#include "platform/fs_detail.hpp"

#include <climits>
#include <vector>

namespace vorrel::platform {

namespace fs = std::filesystem;

namespace {

// The longest path the system takes. A longer one could name nothing, and judging it would only cost time.
#ifdef _WIN32
constexpr std::size_t longest_path = 32767;
#else
constexpr std::size_t longest_path = PATH_MAX - 1;
#endif

} // namespace

std::optional<fs::path> real_location(fs::path const& path, Missing missing) {
    if (!path.is_absolute() || path.native().size() > longest_path ||
        path.native().find(fs::path::value_type{}) != fs::path::string_type::npos)
        return std::nullopt;
    auto prefix = resolve_prefix(path);
    if (!prefix)
        return std::nullopt;
    if (prefix->remaining.empty())
        return std::move(prefix->real);
    if (missing == Missing::Refuse)
        return std::nullopt;
    for (auto const& name : prefix->remaining)
        if (name == "..")
            return std::nullopt;
    // Something there that cannot be resolved is a link to nowhere; deeper down it would lead to where its
    // target will one day be, which cannot be judged now.
    if (prefix->remaining.size() > 1 && file_status(prefix->real / prefix->remaining.front(), Links::Keep))
        return std::nullopt;
    fs::path out = std::move(prefix->real);
    for (auto const& name : prefix->remaining)
        out /= name;
    return out;
}

bool lies_inside(fs::path const& real_folder, fs::path const& real_path) {
    auto part = real_path.begin();
    for (auto const& folder_part : real_folder) {
        // A trailing separator gives an empty last element; it is no folder of its own.
        if (folder_part.empty())
            continue;
        if (part == real_path.end() || *part != folder_part)
            return false;
        ++part;
    }
    while (part != real_path.end() && part->empty())
        ++part;
    return part != real_path.end();
}

std::optional<int> open_file_inside(fs::path const& folder, fs::path const& path) {
    auto const real_folder = real_location(folder, Missing::Refuse);
    auto const real = real_path_inside(folder, path, Missing::Refuse);
    if (!real_folder || !real)
        return std::nullopt;
    auto opened = open_file_beneath(*real_folder, *real);
    if (!opened)
        return std::nullopt;
    return *opened;
}

std::optional<fs::path> real_path_inside(fs::path const& folder, fs::path const& path, Missing missing) {
    // The folder may not exist yet (no vorrel has been created); what would be inside it is judged the same.
    auto const real_folder = real_location(folder, Missing::JudgeByParent);
    auto real = real_location(path, missing);
    if (!real_folder || !real || !lies_inside(*real_folder, *real))
        return std::nullopt;
    return real;
}

} // namespace vorrel::platform
