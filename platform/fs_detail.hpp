#pragma once

// Shared by the file layer's system twins; not part of the core's interface.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorrel::platform {

// A fresh name for a writer's temporary file (see is_writer_temporary).
std::string temporary_name();
std::string too_large_text();

// The canonical path, or nothing; `absent` tells whether nothing was there to resolve.
std::optional<std::filesystem::path> final_path_or_absent(std::filesystem::path const& path, bool& absent);

// The longest leading part of an absolute path that exists, resolved, and the names after it (".", empty
// names and "a/b/"'s trailing separator left out). Nothing when the system fails for another reason than
// absence (no permission, a loop of links).
struct ResolvedPrefix {
    std::filesystem::path real;
    std::vector<std::filesystem::path> remaining;
};
std::optional<ResolvedPrefix> resolve_prefix(std::filesystem::path const& path);

} // namespace vorrel::platform
