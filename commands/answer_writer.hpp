#pragma once

#include "commands/json_text.hpp"

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::commands {

struct RecordType;

// What a member of an answer's record holds. Ranges are [start, end] pairs of numbers; Records a list of
// records of the member's own type.
enum class FieldType { Text, Number, Ranges, Boolean, Records };
std::string_view field_type_name(FieldType type);

using Range = std::array<std::uint32_t, 2>;

struct FieldSpec {
    std::string_view key;
    FieldType type;
    RecordType const* items = nullptr; // the records of a Records member
};

// A record as answers carry it (and as array arguments bring it): its name for the page's types and its
// members in the order they are written.
struct RecordType {
    std::string_view name;
    std::span<FieldSpec const> fields;
};

// The three forms an answer is written in.
enum class AnswerFormat {
    Compact,  // JSON as the bridge sends it
    Indented, // JSON for a person: two spaces a level, ": " after each key
    Rows,     // one line a record, the chosen members tab-separated; a lone value as its text
};

// The members a row shows, in column order, and how a row is laid out from their texts (tab-separated
// when no layout is given).
struct RowLayout {
    std::span<std::string_view const> columns;
    void (*lay_out)(std::span<std::string const> cells, std::string& out) = nullptr;
};

// Writes one answer as it goes, into a text the caller owns: values, records and arrays of them, the way a
// JSON array serializer writes items. Nothing is kept of an item once written, so a listing of any size
// costs its text and no more.
class AnswerWriter {
  public:
    AnswerWriter(std::string& out, AnswerFormat format, RowLayout rows = {});

    AnswerFormat format() const { return m_format; }

    // About the answer's size, when a listing knows it before its first item.
    void reserve(std::size_t bytes) { m_out.reserve(m_start + bytes); }

    void null();
    void boolean(bool value);
    void text(std::string_view value);
    void number(std::uint64_t value);

    void begin_array();
    void end_array();
    void begin_record();
    void end_record();
    // A member's key; its value is written next.
    void key(std::string_view name);

    // A whole record of `type`, its members' values given in the type's order.
    template <typename... Values> void record(RecordType const& type, Values const&... values) {
        if (sizeof...(Values) != type.fields.size())
            throw std::logic_error("record " + std::string(type.name) + " written with the wrong members");
        begin_record();
        std::size_t i = 0;
        ((key(type.fields[i++].key), value(values)), ...);
        end_record();
    }

    // Drops everything written, as if nothing had been: an answer that fails midway is sent as its error.
    void discard();

  private:
    void value(std::string_view v) { text(v); }
    void value(std::same_as<bool> auto v) { boolean(v); }
    template <std::integral T>
    requires(!std::same_as<T, bool>) void value(T v) { number(static_cast<std::uint64_t>(v)); }
    void value(std::vector<Range> const& ranges);

    // Before a value: its separator and line in JSON; in rows, where its text goes.
    void begin_value();
    void new_line();
    std::string* cell();

    std::string& m_out;
    std::size_t m_start;
    AnswerFormat m_format;
    RowLayout m_rows;
    std::size_t m_depth = 0;
    std::size_t m_row_depth = 0; // rows: the depth of the records shown, once the first is begun
    bool m_first = true;         // no item yet in the array or record being written
    bool m_after_key = false;
    int m_column = -1; // rows: the column of the member being written, -1 when not shown
    std::vector<std::string> m_cells;
};

} // namespace vorrel::commands
