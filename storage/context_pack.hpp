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

// A secret found in a pack: the part of the pack it sits in (a session's title, "Direction", "Action
// board", a media item's name...) and the rule that found it. The secret itself is never kept here.
struct PackFinding {
    std::string where;
    std::string rule;
    bool redacted = false;
};

// A pack as text, with its size in tokens by `estimate_tokens`, what was left out to fit a budget ("" when
// nothing was) and the secrets found in it.
struct PackText {
    std::string text;
    std::uint64_t tokens = 0;
    std::string left_out;
    std::vector<PackFinding> findings;
};

// The pack of a vorrel, written nowhere. Without a budget it is the text `generate_context_pack` writes. With
// one it is fitted to `max_tokens` (estimated): the head (the vorrel, its direction and action board) is
// always kept; then the meaningful sessions newest first while they fit, the low-signal ones left out; then
// the media list, or only its counts when it does not fit. A line under the title says what was left out.
// With `redact`, each secret found is replaced by "[REDACTED:rule]" (the budget counts the replacements);
// without, the findings are listed and the text is left as it is.
Result<PackText> render_context_pack(platform::Clock const& clock, std::filesystem::path const& vorrel,
                                     std::optional<std::uint64_t> max_tokens = std::nullopt,
                                     bool redact = true);

// The pack written: the file's path and what `render_context_pack` says of its text.
struct WrittenPack {
    std::string path;
    std::string left_out;
    std::uint64_t tokens = 0;
    std::vector<PackFinding> findings;
};

// Renders the pack and writes context/context-pack.md whole. The vorrel path must be absolute. Only the
// pack is redacted: the vorrel's own files are read, never changed.
Result<WrittenPack> write_context_pack(platform::Clock const& clock, std::filesystem::path const& vorrel,
                                       std::optional<std::uint64_t> max_tokens, bool redact);

// The whole pack, secrets redacted, written as above; answers the file's path.
Result<std::string> generate_context_pack(platform::Clock const& clock, std::filesystem::path const& vorrel);

Result<std::string> read_context_pack(std::filesystem::path const& vorrel);

// The pack's path for handing to the default application, or the text saying it was never generated. The
// path is absolute, so no opener can read it as an option or a web address.
Result<std::filesystem::path> context_pack_to_open(std::filesystem::path const& vorrel);

} // namespace vorrel::storage
