#pragma once

#include "platform/text.hpp"
#include "storage/line_cursor.hpp"

#include <string_view>

namespace vorrel::storage {

// The rules that tell a session worth summarising from a test entry, keyboard mashing or a near-empty log.

inline constexpr std::string_view no_media_line = "_No media attached._";

// An optional "+" and ASCII digits whose value fits 64 bits unsigned: a timestamp, not a note.
bool is_number_line(std::string_view trimmed_line);

// Test entries, keyboard mashing and near-empty logs: named in the pack but not summarised.
bool is_low_signal(std::string_view document);

// The lines of a document as both session scans see them: split at line feeds (a carriage return before
// one dropped, no empty line after a final one), each trimmed; one at a time, so the scans of a large vorrel
// keep no list of them and the low-signal test can stop early. Trimming also takes the carriage return of a
// last line without a line feed.
class TrimmedLines {
  public:
    explicit TrimmedLines(std::string_view document) : m_lines(document) {}

    bool next(std::string_view& line) {
        if (!m_lines.next(line))
            return false;
        line = text::trim(line);
        return true;
    }

  private:
    LineCursor m_lines;
};

} // namespace vorrel::storage
