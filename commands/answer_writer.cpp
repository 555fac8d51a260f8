/*
 * Writes one answer into a caller-owned string as it goes, in one of three forms. In both JSON
 * forms, the depth, m_first and m_after_key tell begin_value where commas, newlines and
 * indentation go. Rows form writes no brackets at all. The first record begun fixes the row depth,
 * and the values of members listed in the layout are gathered into cells. Each record at that
 * depth then prints as one line. discard truncates the string back to the length it had at
 * construction.
 */
#include "commands/answer_writer.hpp"

namespace vorrel::commands {

// Text, and any value outside the listed cases, falls through to "text".
std::string_view field_type_name(FieldType type) {
    switch (type) {
    case FieldType::Number:
        return "number";
    case FieldType::Ranges:
        return "ranges";
    case FieldType::Boolean:
        return "boolean";
    case FieldType::Records:
        return "records";
    case FieldType::Text:
        break;
    }
    return "text";
}

// Each range becomes a two-number array, so one range {3,7} writes [[3,7]]. In rows these numbers
// sit two levels below the record, so that member's cell stays empty.
void AnswerWriter::value(std::vector<Range> const& ranges) {
    begin_array();
    for (auto const& range : ranges) {
        begin_array();
        number(range[0]);
        number(range[1]);
        end_array();
    }
    end_array();
}

// m_start is the string's length before the answer, so discard removes only what this writer added
// and keeps any head the caller wrote first.
AnswerWriter::AnswerWriter(std::string& out, AnswerFormat format, RowLayout rows)
    : m_out(out), m_start(out.size()), m_format(format), m_rows(rows), m_cells(rows.columns.size()) {}

void AnswerWriter::new_line() {
    m_out.push_back('\n');
    m_out.append(2 * m_depth, ' ');
}

// A value right after its key takes no separator, and a value at depth zero is the whole answer.
// Otherwise every item but the first in its container gets a comma, and in Indented form starts
// its own line.
void AnswerWriter::begin_value() {
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    if (m_depth == 0)
        return;
    if (!m_first)
        m_out.push_back(',');
    if (m_format == AnswerFormat::Indented)
        new_line();
    m_first = false;
}

// Rows show only the members of the records one level below the answer's array (or of the answer's own
// record), and a lone value at the top.
std::string* AnswerWriter::cell() {
    if (m_depth == 0)
        return &m_out;
    if (m_column < 0 || m_depth != m_row_depth)
        return nullptr;
    // Each call clears the cell, so a member's text is the last value written for it.
    auto* target = &m_cells[static_cast<std::size_t>(m_column)];
    target->clear();
    return target;
}

void AnswerWriter::null() {
    if (m_format == AnswerFormat::Rows)
        return;
    begin_value();
    m_out.append("null");
}

void AnswerWriter::boolean(bool value) {
    std::string_view const text = value ? "true" : "false";
    if (m_format == AnswerFormat::Rows) {
        if (auto* target = cell())
            target->append(text);
        return;
    }
    begin_value();
    m_out.append(text);
}

void AnswerWriter::text(std::string_view value) {
    if (m_format == AnswerFormat::Rows) {
        if (auto* target = cell())
            target->append(value);
        return;
    }
    begin_value();
    append_json_string(m_out, value);
}

void AnswerWriter::number(std::uint64_t value) {
    if (m_format == AnswerFormat::Rows) {
        if (auto* target = cell())
            append_json_number(*target, value);
        return;
    }
    begin_value();
    append_json_number(m_out, value);
}

void AnswerWriter::begin_array() {
    if (m_format != AnswerFormat::Rows) {
        begin_value();
        m_out.push_back('[');
    }
    ++m_depth;
    m_first = true;
}

void AnswerWriter::end_array() {
    // Depth drops before the newline so the closing bracket lines up with its opener, and an empty
    // array stays []. Setting m_first false makes the parent write a comma before its next item.
    --m_depth;
    if (m_format != AnswerFormat::Rows) {
        if (!m_first && m_format == AnswerFormat::Indented)
            new_line();
        m_out.push_back(']');
    }
    m_first = false;
}

void AnswerWriter::begin_record() {
    if (m_format == AnswerFormat::Rows) {
        ++m_depth;
        // Under a top-level array this depth is 2; for a lone top-level record it is 1.
        if (m_row_depth == 0)
            m_row_depth = m_depth;
        if (m_depth == m_row_depth)
            for (auto& c : m_cells)
                c.clear();
        return;
    }
    begin_value();
    m_out.push_back('{');
    ++m_depth;
    m_first = true;
}

void AnswerWriter::end_record() {
    if (m_format == AnswerFormat::Rows) {
        // Records nested deeper than the row depth write no line of their own.
        if (m_depth == m_row_depth) {
            if (m_rows.lay_out) {
                m_rows.lay_out(m_cells, m_out);
            } else {
                for (std::size_t i = 0; i < m_cells.size(); ++i) {
                    if (i)
                        m_out.push_back('\t');
                    m_out.append(m_cells[i]);
                }
                m_out.push_back('\n');
            }
        }
        --m_depth;
        m_column = -1;
        return;
    }
    --m_depth;
    if (!m_first && m_format == AnswerFormat::Indented)
        new_line();
    m_out.push_back('}');
    m_first = false;
}

void AnswerWriter::key(std::string_view name) {
    if (m_format == AnswerFormat::Rows) {
        m_column = -1;
        for (std::size_t i = 0; i < m_rows.columns.size(); ++i)
            if (m_rows.columns[i] == name)
                m_column = static_cast<int>(i);
        return;
    }
    begin_value();
    m_out.push_back('"');
    m_out.append(name);
    m_out.append(m_format == AnswerFormat::Indented ? "\": " : "\":");
    m_after_key = true;
}

void AnswerWriter::discard() {
    m_out.resize(m_start);
    m_depth = 0;
    m_row_depth = 0;
    m_first = true;
    m_after_key = false;
    m_column = -1;
}

} // namespace vorrel::commands
