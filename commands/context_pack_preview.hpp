#pragma once

#include "platform/result.hpp"
#include "platform/services.hpp"
#include "storage/context_pack.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vorrel::commands {

// The pack of the vorrel at `path`, fitted to `max_tokens` when given, read with the same path scope as
// generate_context_pack but written nowhere, its secrets redacted: for readers that must not change the
// vorrel.
Result<storage::PackText> context_pack_preview(platform::Services& services, std::string const& path,
                                               std::optional<std::uint64_t> max_tokens);

} // namespace vorrel::commands
