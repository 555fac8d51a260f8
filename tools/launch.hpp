#pragma once

// What to start for each external tool, as data, and starting it.

namespace vorrel::tools {} // namespace vorrel::tools
