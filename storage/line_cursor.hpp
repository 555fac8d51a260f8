#pragma once

#include <string_view>

namespace vorrel::storage {

// Steps through a document's lines without copying it: split at line feeds, a carriage return before a line
// feed dropped, no empty line after a final line feed. The listing reads a section of every document, so
// this stays cheap.
class LineCursor {
  public:
    explicit LineCursor(std::string_view document) : m_rest(document) {}

    bool next(std::string_view& line) {
        if (m_rest.empty())
            return false;
        auto const end = m_rest.find('\n');
        line = m_rest.substr(0, end);
        if (end == std::string_view::npos) {
            m_rest = {};
        } else {
            m_rest.remove_prefix(end + 1);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
        }
        return true;
    }

  private:
    std::string_view m_rest;
};

} // namespace vorrel::storage
