#pragma once

#include "platform/result.hpp"
#include "platform/services.hpp"

#include <filesystem>

namespace vorrel::platform {

// The variable that names the user's cache folder: XDG_CACHE_HOME on POSIX systems (else ~/.cache), the
// local application-data folder on Windows (else %USERPROFILE%\AppData\Local).
#ifdef _WIN32
inline constexpr char cache_variable[] = "LOCALAPPDATA";
#else
inline constexpr char cache_variable[] = "XDG_CACHE_HOME";
#endif

// The user's cache folder, where derived data lives: deleting it loses nothing. A value that is not an
// absolute path is ignored, as the base-directory rules ask; without a profile folder either, the error
// names the variables.
Result<std::filesystem::path> cache_folder(Environment const& environment);

} // namespace vorrel::platform
