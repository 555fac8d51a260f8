#pragma once

#include "tools/launch_plans.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vorrel::tools {

// Answers the full path of a program name found on PATH, or nothing.
using PathLookup = std::function<std::optional<std::filesystem::path>(std::string const& name)>;

// The PATH search done in-process: the first absolute folder of `path_variable` that holds an executable
// file of that name. Empty and relative entries are skipped, so the current folder is never searched. On
// Windows the entries are separated by ";", and a name without an extension is tried with each extension
// of `path_extensions` (PATHEXT) in turn.
std::optional<std::filesystem::path>
find_executable_on_path(std::optional<std::string> const& path_variable, std::string const& name,
                        std::optional<std::string> const& path_extensions = {});

// PATH names, then the fixed candidates, then the search roots; the first hit is the answer. Nothing is
// remembered between calls, so a FreeCAD installed meanwhile is found next time.
std::optional<std::filesystem::path> find_freecad(FreeCadPlaces const& places,
                                                  PathLookup const& find_on_path);

} // namespace vorrel::tools
