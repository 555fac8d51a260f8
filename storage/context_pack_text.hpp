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

// A pack's size in tokens, estimated: one token for every four bytes, rounded up. Text in other scripts than
// Latin takes more bytes a token, so the estimate errs on the large side.
std::uint64_t estimate_tokens(std::string_view text);

// The media summary cut to its categories and their counts, for a pack that must fit a budget.
std::string media_counts(std::vector<MediaEntry> const& entries);

// The session context of a pack fitted to a budget: the meaningful sessions in list order (newest first) as
// long as each fits in `room` bytes with those before it, the older ones and the low-signal ones left out.
struct FittedSessions {
    std::string text;
    std::size_t kept = 0;
    std::size_t older_left_out = 0;
    std::size_t low_signal = 0;
};
FittedSessions fitted_session_context(SessionDocuments const& documents, std::size_t room);

} // namespace vorrel::storage
