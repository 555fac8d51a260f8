/*
 * Finds the user's cache folder from the environment: the cache variable wins when it holds an
 * absolute UTF-8 path, else the profile folder with this system's fallback parts appended.
 */
#include "platform/folders.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"

namespace vorrel::platform {

namespace {

#ifdef _WIN32
constexpr char const* fallback_below_profile[] = {"AppData", "Local"};
#else
constexpr char const* fallback_below_profile[] = {".cache"};
#endif

// Empty, invalid UTF-8 and relative values all count as unset, so a bad value falls through to the
// next source instead of failing.
std::optional<std::filesystem::path> absolute_folder(std::optional<std::string> const& value) {
    if (!value || value->empty() || !text::is_valid_utf8(*value))
        return std::nullopt;
    auto path = path_from_utf8(*value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

} // namespace

Result<std::filesystem::path> cache_folder(Environment const& environment) {
    if (auto folder = absolute_folder(environment.get(cache_variable)))
        return *folder;
    auto profile = absolute_folder(environment.get(profile_variable));
    if (!profile)
        return Error{std::string("No cache folder: neither ") + cache_variable + " nor " + profile_variable +
                     " names an absolute folder."};
    // On POSIX a profile of /home/u gives /home/u/.cache.
    for (auto const* part : fallback_below_profile)
        *profile /= part;
    return *profile;
}

} // namespace vorrel::platform
