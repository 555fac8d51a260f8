#pragma once

#include "storage/direction.hpp"
#include "storage/media_store.hpp"
#include "storage/session_store.hpp"
#include "storage/workspace.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::storage {

// The text of the context pack, part by part.

// "- <section>: <line>" for every note line of a meaningful session, or the no-notes placeholder.
std::string extract_notes(std::string_view document);

// "No sessions found.", or the meaningful sessions and the skipped low-signal ones, in list order.
std::string session_context(std::vector<SessionDocument> const& sessions);

// The same, written onto the end of `out` one document at a time as the listing reads them: with thousands
// of sessions, a context built apart and copied in would hold tens of megabytes twice.
void append_session_context(std::string& out, SessionDocuments const& documents);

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
};

// Everything of the pack up to its session context, which follows directly.
std::string render_pack_head(ContextPack const& pack);

} // namespace vorrel::storage
