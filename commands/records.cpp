/*
 * Describes each record once as a list of keys and field types, then writes storage values through
 * the AnswerWriter by those lists and reads array arguments back into storage records. The write
 * overloads pass members by position, so their order must follow the spec arrays. WrittenPack is
 * written by hand because it nests an array of finding records. Reading goes through text_records,
 * which checks each element and returns its texts in field order; the typed readers then take
 * those texts by index.
 */
#include "commands/records.hpp"

#include "commands/command_table.hpp"

#include <array>
#include <string>

namespace vorrel::commands {

namespace {

constexpr auto Text = FieldType::Text;
constexpr auto Number = FieldType::Number;
constexpr auto Ranges = FieldType::Ranges;
constexpr auto Boolean = FieldType::Boolean;
constexpr auto Records = FieldType::Records;

// A spec's order is the order in which its record's keys are written and read.
constexpr FieldSpec vorrel_fields[] = {{"name", Text}, {"slug", Text}, {"kind", Text}, {"path", Text}};
constexpr FieldSpec direction_fields[] = {
    {"goal", Text}, {"stage", Text}, {"problem", Text}, {"constraints", Text}, {"next_action", Text}};
constexpr FieldSpec session_entry_fields[] = {
    {"title", Text}, {"file_name", Text}, {"path", Text}, {"timestamp", Number}, {"session_type", Text}};
constexpr FieldSpec session_field_fields[] = {{"label", Text}, {"value", Text}};
constexpr FieldSpec media_attachment_fields[] = {{"file_name", Text},    {"path", Text},
                                                 {"category", Text},     {"media_type", Text},
                                                 {"display_name", Text}, {"caption", Text}};
constexpr FieldSpec media_entry_fields[] = {
    {"file_name", Text},   {"path", Text},         {"category", Text}, {"media_type", Text},
    {"timestamp", Number}, {"display_name", Text}, {"caption", Text}};
// The session type and its count come first, then the fields of the newest session of that type.
constexpr FieldSpec session_summary_fields[] = {{"session_type", Text}, {"count", Number},
                                                {"title", Text},        {"file_name", Text},
                                                {"path", Text},         {"timestamp", Number}};
// These are media_entry_fields in the same order, with category_count added last.
constexpr FieldSpec media_summary_fields[] = {
    {"file_name", Text},   {"path", Text},         {"category", Text}, {"media_type", Text},
    {"timestamp", Number}, {"display_name", Text}, {"caption", Text},  {"category_count", Number}};
// The marks are [start, end) ranges of the excerpt in Unicode code points: the page marks them without
// reading any markup, and a file's text never becomes HTML.
constexpr FieldSpec search_result_fields[] = {
    {"kind", Text},         {"path", Text},    {"title", Text},  {"timestamp", Number},
    {"session_type", Text}, {"excerpt", Text}, {"marks", Ranges}};
// Where a secret sits in the pack and the rule that found it; never the secret itself. Unlike the other
// records these members are camelCase, as the page reads them.
constexpr FieldSpec pack_finding_fields[] = {{"where", Text}, {"rule", Text}, {"redacted", Boolean}};
// findings nests pack_finding_record, so every element of that array is one finding record.
constexpr FieldSpec written_pack_fields[] = {{"path", Text},
                                             {"leftOut", Text},
                                             {"estimatedTokens", Number},
                                             {"findings", Records, &pack_finding_record}};

// The text members of each object in an array argument, in the record's order.
Result<std::vector<std::vector<std::string>>> text_records(Json const& array, RecordType const& type,
                                                           std::string_view command, std::string_view key) {
    // An empty array gives an empty result, and the first bad element refuses the whole call.
    std::vector<std::vector<std::string>> out;
    out.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        Json const& item = array[i];
        // Errors are prefixed with the element's index, for example "element 2: missing field
        // `value`".
        std::string const where = "element " + std::to_string(i) + ": ";
        if (!item.is_object())
            return Error{invalid_argument_text(
                command, key, where + "invalid type: " + item.type_name() + ", expected an object")};
        auto& texts = out.emplace_back();
        texts.reserve(type.fields.size());
        for (auto const& field : type.fields) {
            // Only the spec's keys are looked up, so any other members of an object are ignored.
            auto const found = item.find(std::string(field.key));
            if (found == item.end())
                return Error{invalid_argument_text(command, key,
                                                   where + "missing field `" + std::string(field.key) + "`")};
            if (!found->is_string())
                return Error{invalid_argument_text(command, key,
                                                   where + "invalid type: " + found->type_name() +
                                                       ", expected a string for `" + std::string(field.key) +
                                                       "`")};
            // Each inner vector holds exactly one text per field, at the field's index in the
            // spec.
            texts.push_back(found->get<std::string>());
        }
    }
    return out;
}

} // namespace

// Each record pairs a type name with its field list; the writers and readers below take their
// order from these lists.
RecordType const vorrel_record{"Vorrel", vorrel_fields};
RecordType const direction_record{"ProjectDirection", direction_fields};
RecordType const session_entry_record{"SessionListEntry", session_entry_fields};
RecordType const session_field_record{"SessionFieldInput", session_field_fields};
RecordType const media_attachment_record{"MediaAttachment", media_attachment_fields};
RecordType const media_entry_record{"MediaEntry", media_entry_fields};
RecordType const session_summary_record{"SessionTypeSummary", session_summary_fields};
RecordType const media_summary_record{"MediaSummaryEntry", media_summary_fields};
RecordType const search_result_record{"SearchResult", search_result_fields};
RecordType const pack_finding_record{"PackFinding", pack_finding_fields};
RecordType const written_pack_record{"WrittenContextPack", written_pack_fields};

void write(AnswerWriter& out, storage::Vorrel const& v) {
    out.record(vorrel_record, v.name, v.slug, v.kind, v.path);
}

void write(AnswerWriter& out, storage::ProjectDirection const& d) {
    out.record(direction_record, d.goal, d.stage, d.problem, d.constraints, d.next_action);
}

void write(AnswerWriter& out, storage::SessionListView const& e) {
    // The arguments follow session_entry_fields, and the timestamp goes in as a number.
    out.record(session_entry_record, e.title, e.file_name, e.path, e.timestamp, e.session_type);
}

void write(AnswerWriter& out, storage::MediaAttachment const& m) {
    out.record(media_attachment_record, m.file_name, m.path, m.category, m.media_type, m.display_name,
               m.caption);
}

void write(AnswerWriter& out, storage::MediaEntry const& e) {
    out.record(media_entry_record, e.file_name, e.path, e.category, e.media_type, e.timestamp, e.display_name,
               e.caption);
}

void write(AnswerWriter& out, storage::SessionTypeSummary const& s) {
    // The newest session's fields are flattened into the summary record after the type and its
    // count.
    out.record(session_summary_record, s.session_type, s.count, s.newest.title, s.newest.file_name,
               s.newest.path, s.newest.timestamp);
}

void write(AnswerWriter& out, storage::MediaSummaryEntry const& s) {
    auto const& e = s.entry;
    // This is the entry's fields in media_entry_fields order, followed by category_count as the
    // last one.
    out.record(media_summary_record, e.file_name, e.path, e.category, e.media_type, e.timestamp,
               e.display_name, e.caption, s.category_count);
}

void write(AnswerWriter& out, search::Hit const& h) {
    // kind_name turns the hit's kind into text, and marks fills the Ranges field.
    out.record(search_result_record, search::kind_name(h.kind), h.path, h.title, h.timestamp, h.session_type,
               h.excerpt, h.marks);
}

void write(AnswerWriter& out, storage::WrittenPack const& pack) {
    // fields[0] to fields[3] index written_pack_fields, so reordering that list would put these
    // values under other keys.
    auto const& fields = written_pack_record.fields;
    out.begin_record();
    out.key(fields[0].key);
    out.text(pack.path);
    out.key(fields[1].key);
    out.text(pack.left_out);
    out.key(fields[2].key);
    out.number(pack.tokens);
    out.key(fields[3].key);
    out.begin_array();
    // Each finding becomes a pack_finding record, and an empty findings list gives [].
    for (auto const& f : pack.findings)
        out.record(pack_finding_record, f.where, f.rule, f.redacted);
    out.end_array();
    out.end_record();
}

Result<std::vector<storage::SessionFieldInput>>
session_fields_from_json(Json const& array, std::string_view command, std::string_view key) {
    auto records = TRY(text_records(array, session_field_record, command, key));
    std::vector<storage::SessionFieldInput> out;
    for (auto& r : records)
        out.push_back({.label = std::move(r[0]), .value = std::move(r[1])});
    return out;
}

Result<std::vector<storage::MediaAttachment>>
media_attachments_from_json(Json const& array, std::string_view command, std::string_view key) {
    auto records = TRY(text_records(array, media_attachment_record, command, key));
    std::vector<storage::MediaAttachment> out;
    for (auto& r : records) {
        // As for path arguments: the system would silently cut the path at a NUL character.
        if (r[1].find('\0') != std::string::npos)
            return Error{invalid_argument_text(command, key,
                                               "element " + std::to_string(out.size()) +
                                                   ": a path cannot hold a NUL character")};
        // The texts are moved out of their records, which are not used again.
        out.push_back({.file_name = std::move(r[0]),
                       .path = std::move(r[1]),
                       .category = std::move(r[2]),
                       .media_type = std::move(r[3]),
                       .display_name = std::move(r[4]),
                       .caption = std::move(r[5])});
    }
    return out;
}

} // namespace vorrel::commands
