#pragma once

#include "platform/result.hpp"
#include "platform/services.hpp"
#include "storage/context_pack_text.hpp"
#include "storage/direction.hpp"
#include "storage/media_store.hpp"
#include "storage/session_signal.hpp"
#include "storage/session_store.hpp"
#include "storage/workspace.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::storage {

inline constexpr std::string_view context_pack_not_generated_text =
    "Context pack has not been generated yet.";

// context/context-pack.md inside the vorrel folder.
std::filesystem::path context_pack_path(std::filesystem::path const& vorrel);

// The vorrel record from vorrel.json, or the one its folder name stands for; never fails.
Vorrel context_vorrel(std::filesystem::path const& vorrel);

// A pack as text, with its size in tokens by `estimate_tokens`.
struct PackText {
    std::string text;
    std::uint64_t tokens = 0;
};

// The pack of a vorrel, written nowhere. Without a budget it is the text `generate_context_pack` writes. With
// one it is fitted to `max_tokens` (estimated): the head (the vorrel, its direction and action board) is
// always kept; then the meaningful sessions newest first while they fit, the low-signal ones left out; then
// the media list, or only its counts when it does not fit. A line under the title says what was left out.
Result<PackText> render_context_pack(platform::Clock const& clock, std::filesystem::path const& vorrel,
                                     std::optional<std::uint64_t> max_tokens = std::nullopt);

// Reads the vorrel and writes context/context-pack.md whole, answering the file's path. The vorrel path
// must be absolute.
Result<std::string> generate_context_pack(platform::Clock const& clock, std::filesystem::path const& vorrel);

Result<std::string> read_context_pack(std::filesystem::path const& vorrel);

// The pack's path for handing to the default application, or the text saying it was never generated. The
// path is absolute, so no opener can read it as an option or a web address.
Result<std::filesystem::path> context_pack_to_open(std::filesystem::path const& vorrel);

} // namespace vorrel::storage
