#pragma once

#include "platform/result.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vorrel::platform {

// The operating system's own message for a failed operation, passed on unchanged.
std::string system_error_text(std::error_code const& error);
std::string errno_text(int error_number);

// Writes the whole file through a temporary file in the same folder, flushed to disk and renamed over the
// target, so a crash or a full disk never leaves a half-written document.
Result<void> write_file_atomic(std::filesystem::path const& target, std::string_view bytes);

// Creates the file only when nothing exists under its name; an existing file answers `already_exists`.
enum class CreateOutcome { Created, AlreadyExists };
Result<CreateOutcome> create_file_exclusive(std::filesystem::path const& target, std::string_view bytes);

// Copies a file's content and last-modification time to a new file under `target`, complete or not at
// all; an existing entry under that name answers `AlreadyExists` and is left as it was.
Result<CreateOutcome> copy_file_exclusive(std::filesystem::path const& source,
                                          std::filesystem::path const& target);

// Whether the system can examine what stands at the path (links followed): false above all when nothing is there.
bool can_examine(std::filesystem::path const& path);

// Reads the whole file as bytes.
Result<std::string> read_file(std::filesystem::path const& path);

// Reads the whole file and requires valid UTF-8, failing with the system's text for an illegal byte
// sequence otherwise.
Result<std::string> read_text_file(std::filesystem::path const& path);

// Absolute path with every link resolved; the error is the system's text.
Result<std::filesystem::path> canonical_path(std::filesystem::path const& path);

// Creates the folder and its missing parents; an existing folder is not an error.
Result<void> create_folders(std::filesystem::path const& path);

} // namespace vorrel::platform
