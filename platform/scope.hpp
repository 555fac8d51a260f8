#pragma once

// The rule that keeps what the page may reach inside one folder: a path counts by its real location (links
// resolved), compared with the folder's real location one component at a time. The asset scheme and the
// commands share it, so the page meets one scope whichever way it asks.

#include <filesystem>
#include <optional>

namespace vorrel::platform {

// Whether a path that does not exist yet may still be judged: a file or folder about to be created.
enum class Missing { Refuse, JudgeByParent };

// The real location of an absolute path: its canonical form when it exists. With Missing::JudgeByParent a
// path that does not exist is the canonical form of its nearest existing parent followed by the remaining
// components; a remaining ".." is refused (only the system could resolve it once the parent exists), and so
// is a link that cannot be resolved anywhere but in the last place, where it stands for itself. Nothing for a
// relative path, a NUL character, or a path the system cannot resolve.
std::optional<std::filesystem::path> real_location(std::filesystem::path const& path, Missing missing);

// Whether `real_path` lies strictly inside `real_folder`, both real locations: folder by folder, so a
// sibling whose name merely begins with the folder's name is outside, and the folder itself is not inside.
bool lies_inside(std::filesystem::path const& real_folder, std::filesystem::path const& real_path);

// The real location of `path` when it lies inside the real location of `folder`; nothing otherwise.
std::optional<std::filesystem::path> real_path_inside(std::filesystem::path const& folder,
                                                      std::filesystem::path const& path, Missing missing);

// Opens for reading the regular file `path` names when its real location lies inside the real location of
// `folder`, through the folders that were checked (see `open_file_beneath`); nothing otherwise. The caller
// owns the descriptor.
std::optional<int> open_file_inside(std::filesystem::path const& folder, std::filesystem::path const& path);

} // namespace vorrel::platform
