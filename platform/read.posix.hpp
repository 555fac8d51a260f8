#pragma once

// Shared by the readers of fs.posix.cpp and walk.posix.cpp; not part of the platform's interface.

#include "platform/result.hpp"

#include <cstddef>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace vorrel::platform {

// A pipe or device dropped into a vorrel must not hold a listing for ever: opening does not wait for a
// writer, and only regular files and folders (which fail on reading) are read.
inline constexpr int read_flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

// Reads the file open at `fd` (opened with `read_flags`) whole and closes it; a negative `fd` answers the
// system's text for errno.
Result<std::string> read_opened_file(int fd, std::size_t limit);

// The same into `buffer`, whose storage is kept for the next file (it may hold more than the answer, which
// views the file's bytes in it). With `skip_look` no look is taken first: a pipe reads as empty, a device
// fails at `limit`.
Result<std::string_view> read_opened_file(int fd, std::size_t limit, std::string& buffer, bool skip_look);

// The same with the look taken, which `looked` receives (left zeroed when the look failed).
Result<std::string_view> read_opened_file(int fd, std::size_t limit, std::string& buffer,
                                          struct stat& looked);

} // namespace vorrel::platform
