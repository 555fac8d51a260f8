#pragma once

#include "platform/result.hpp"
#include "platform/services.hpp"
#include "storage/direction.hpp"
#include "storage/media_store.hpp"
#include "storage/session_store.hpp"
#include "storage/workspace.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::storage {

inline constexpr std::string_view context_pack_not_generated_text =
    "Context pack has not been generated yet.";

// context/context-pack.md inside the vorrel folder.
std::filesystem::path context_pack_path(std::filesystem::path const& vorrel);

// The lines of a document as both session scans see them: split at line feeds (a carriage return before
// one dropped, no empty line after a final one), each trimmed.
std::vector<std::string_view> trimmed_lines(std::string_view document);

// An optional "+" and ASCII digits whose value fits 64 bits unsigned: a timestamp, not a note.
bool is_number_line(std::string_view trimmed_line);

// Test entries, keyboard mashing and near-empty logs: named in the pack but not summarised.
bool is_low_signal(std::string_view document);

// "- <section>: <line>" for every note line of a meaningful session, or the no-notes placeholder.
std::string extract_notes(std::string_view document);

// "No sessions found.", or the meaningful sessions and the skipped low-signal ones, in list order.
std::string session_context(std::vector<SessionDocument> const& sessions);

// Media grouped by category in byte order, each group in the order given (newest first when sorted).
std::string media_summary(std::vector<MediaEntry> const& entries);

// The two lists of the vorrel folder's top level, each sorted byte by byte.
std::string vorrel_inventory(std::vector<std::string> folders, std::vector<std::string> files);

struct ContextPack {
    Vorrel vorrel;
    ProjectDirection direction; // as read; trimmed and given placeholders when rendered
    std::uint64_t generated = 0;
    std::string inventory;
    std::string media_summary;
    std::string session_context;
};

std::string render_context_pack(ContextPack const& pack);

// The vorrel record from vorrel.json, or the one its folder name stands for; never fails.
Vorrel context_vorrel(std::filesystem::path const& vorrel);

// Reads the vorrel and writes context/context-pack.md whole, answering the file's path. The vorrel path
// must be absolute.
Result<std::string> generate_context_pack(platform::Clock const& clock, std::filesystem::path const& vorrel);

Result<std::string> read_context_pack(std::filesystem::path const& vorrel);

// The pack's path for handing to the default application, or the text saying it was never generated. The
// path is absolute, so no opener can read it as an option or a web address.
Result<std::filesystem::path> context_pack_to_open(std::filesystem::path const& vorrel);

} // namespace vorrel::storage
