#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vorrel::fuzz {

// A throw-away folder for one fuzz process, removed when the process ends normally. It lives in /dev/shm
// where there is one: the writer flushes every file to disk, which would otherwise bound the executions
// per second by the disk.
inline std::filesystem::path const& scratch_folder() {
    // Never destroyed, so the exit handler that removes the folder can still read its name.
    static std::filesystem::path const* const folder = [] {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::path const base =
            fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "vorrel-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch_folder(), ignored);
        });
        return new fs::path(pattern);
    }();
    return *folder;
}

} // namespace vorrel::fuzz
