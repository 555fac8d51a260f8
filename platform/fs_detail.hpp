#pragma once

// Shared by the file layer's system twins; not part of the core's interface.

#include <filesystem>
#include <optional>
#include <string>

namespace vorrel::platform {

// A fresh name for a writer's temporary file (see is_writer_temporary).
std::string temporary_name();
std::string too_large_text();

// The canonical path, or nothing; `absent` tells whether nothing was there to resolve.
std::optional<std::filesystem::path> final_path_or_absent(std::filesystem::path const& path, bool& absent);

} // namespace vorrel::platform
