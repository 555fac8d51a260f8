#pragma once

#include "platform/result.hpp"

#include <compare>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vorrel::platform {

// The operating system's own message for a failed operation, passed on unchanged.
std::string system_error_text(std::error_code const& error);
std::string errno_text(int error_number);

// Paths are UTF-8 text everywhere in the core. On Windows they meet the system as UTF-16 here, never through
// the ANSI code page; on POSIX the bytes pass as they are. A Windows name that is not valid UTF-16 keeps its
// lone surrogates as three-byte sequences, which are not valid UTF-8, so it round-trips and reads as invalid.
std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_of(std::filesystem::path const& path);

// What the system says of one entry. The identity tells two names of one folder apart from two folders:
// device and inode on POSIX, volume serial number and file index on Windows (where stat reports inode 0).
enum class FileKind { Regular, Folder, Link, Other };
enum class Links { Follow, Keep };
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    auto operator<=>(FileIdentity const&) const = default;
};
struct FileStatus {
    FileKind kind = FileKind::Other;
    std::int64_t modified_seconds = 0;
    FileIdentity identity;
    std::uint64_t size = 0;
    // The modification time as finely as the file system keeps it, in nanoseconds since the Unix epoch.
    std::int64_t modified_nanoseconds = 0;
};
// With Links::Keep a link is reported as a link; with Links::Follow as what it names. The error is the
// system's text (a link to nowhere cannot be followed).
Result<FileStatus> file_status(std::filesystem::path const& path, Links links);

// A file changed within the last two seconds may change again within the same tick of the file system's
// clock without its modification time moving, so its size and time are no proof that it did not. Times
// before the moment this answers (in nanoseconds since the Unix epoch) are settled.
std::int64_t settled_before();

// Writes the whole file through a temporary file in the same folder, flushed to disk and renamed over the
// target, so a crash or a full disk never leaves a half-written document. A link at the target is written
// through to the file it names; a target that is there but is not a regular file (a device, a pipe, a link to
// nowhere) is refused rather than replaced.
Result<void> write_file_atomic(std::filesystem::path const& target, std::string_view bytes);

// Whether a file name is one the writers give their temporary files. Such a file outlives its write only
// when the program was killed in between; listings leave these names out, and each writer removes the
// ones older than an hour from the folder it writes in.
bool is_writer_temporary(std::string_view file_name);

// The longest file name, in bytes, the file system holding `folder` (or its nearest existing parent) takes.
std::size_t longest_file_name(std::filesystem::path const& folder);

// Creates the file only when nothing exists under its name; an existing file answers `already_exists`.
enum class CreateOutcome { Created, AlreadyExists };
Result<CreateOutcome> create_file_exclusive(std::filesystem::path const& target, std::string_view bytes);

// Copies a file's content and last-modification time to a new file under `target`, complete or not at
// all; an existing entry under that name answers `AlreadyExists` and is left as it was.
Result<CreateOutcome> copy_file_exclusive(std::filesystem::path const& source,
                                          std::filesystem::path const& target);

// Whether the system can examine what stands at the path (links followed): false above all when nothing is
// there.
bool can_examine(std::filesystem::path const& path);

// The largest document handed to the page whole. Beyond it the page would freeze on the text long before
// anyone could read it, so such a file is refused with its own error.
inline constexpr std::size_t max_document_bytes = 64u << 20;
inline constexpr std::string_view max_document_size_text = "64 MiB";

// Reads the whole file as bytes; a file larger than `limit`, or one the memory cannot hold, is an error.
Result<std::string> read_file(std::filesystem::path const& path, std::size_t limit = max_document_bytes);

// Reads the whole file and requires valid UTF-8, failing with the system's text for an illegal byte
// sequence otherwise.
Result<std::string> read_text_file(std::filesystem::path const& path, std::size_t limit = max_document_bytes);

// Reading and writing a file whose real location a check found inside `real_root` (the scope rule's answer),
// through the folders that check saw: each folder from the root on is opened in the one before, a link never
// followed, and the file is read or written in the last one, a link there never followed either. Another
// program swapping a folder on the way for a link between the check and the use (a sync client, a script)
// makes the use fail; it never leads it out of the root. Otherwise as `read_file` and `write_file_atomic`.
Result<std::string> read_file_beneath(std::filesystem::path const& real_root,
                                      std::filesystem::path const& real_target,
                                      std::size_t limit = max_document_bytes);
Result<std::string> read_text_file_beneath(std::filesystem::path const& real_root,
                                           std::filesystem::path const& real_target,
                                           std::size_t limit = max_document_bytes);
Result<void> write_file_beneath(std::filesystem::path const& real_root,
                                std::filesystem::path const& real_target, std::string_view bytes);
// Opens the file for reading as `read_file_beneath` reaches it, for a reader that streams it (a video
// seeks); a file that is not a regular one is refused. The caller owns the descriptor (a C runtime one on
// Windows).
Result<int> open_file_beneath(std::filesystem::path const& real_root,
                              std::filesystem::path const& real_target);
// The first bytes of a regular file reached as `read_file_beneath` reaches it, and whether its mode lets
// anyone run it (always false on Windows, where a file's name says that). The error is the system's text;
// a folder or anything else that is not a regular file is refused.
struct FileSample {
    std::string head;
    bool executable = false;
};
Result<FileSample> sample_file_beneath(std::filesystem::path const& real_root,
                                       std::filesystem::path const& real_target, std::size_t bytes);
inline constexpr std::string_view changed_on_the_way_text = "A folder on the way changed while it was used: ";

// Removes a regular file, or a link that names one or names nothing; nothing there is a success. A folder
// fails with the system's text, anything else (a device, a pipe, a link to either) is refused: neither is
// a document.
Result<void> remove_file(std::filesystem::path const& path);

// Absolute path with every link resolved; the error is the system's text.
Result<std::filesystem::path> canonical_path(std::filesystem::path const& path);

// Creates the folder and its missing parents; an existing folder is not an error.
Result<void> create_folders(std::filesystem::path const& path);

} // namespace vorrel::platform
