#include "platform/scope.hpp"

#include "platform/fs.hpp"
#include "platform/fs_detail.hpp"

#include <vector>

namespace vorrel::platform {

namespace fs = std::filesystem;

std::optional<fs::path> real_location(fs::path const& path, Missing missing) {
    if (!path.is_absolute() || path.native().find(fs::path::value_type{}) != fs::path::string_type::npos)
        return std::nullopt;
    std::vector<fs::path> remaining;
    fs::path existing = path;
    while (true) {
        bool absent = false;
        if (auto resolved = final_path_or_absent(existing, absent)) {
            for (auto it = remaining.rbegin(); it != remaining.rend(); ++it)
                *resolved /= *it;
            return resolved;
        }
        if (!absent || missing == Missing::Refuse || existing == existing.root_path())
            return std::nullopt;
        // "a/b/" names b, as "a/b" does.
        if (!existing.has_filename()) {
            existing = existing.parent_path();
            continue;
        }
        fs::path const name = existing.filename();
        if (name == "..")
            return std::nullopt;
        if (name != ".") {
            // Something there that cannot be resolved is a link to nowhere; deeper down it would lead to
            // where its target will one day be, which cannot be judged now.
            if (!remaining.empty() && file_status(existing, Links::Keep))
                return std::nullopt;
            remaining.push_back(name);
        }
        existing = existing.parent_path();
    }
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

std::optional<fs::path> real_path_inside(fs::path const& folder, fs::path const& path, Missing missing) {
    // The folder may not exist yet (no vorrel has been created); what would be inside it is judged the same.
    auto const real_folder = real_location(folder, Missing::JudgeByParent);
    auto real = real_location(path, missing);
    if (!real_folder || !real || !lies_inside(*real_folder, *real))
        return std::nullopt;
    return real;
}

} // namespace vorrel::platform
