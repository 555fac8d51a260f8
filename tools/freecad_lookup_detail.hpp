#pragma once

// Shared by the FreeCAD lookup's system twins; not part of the tools' interface.

#include "tools/launch_plans.hpp"

#include <filesystem>

namespace vorrel::tools {

// Whether a file found by the lookup will do: it exists, or it is a program this user may run (an
// executable file on POSIX, a plain file on Windows, which has no execute permission to ask for).
bool passes(std::filesystem::path const& path, FileCheck check);

} // namespace vorrel::tools
