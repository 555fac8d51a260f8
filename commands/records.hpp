#pragma once

#include "commands/answer_writer.hpp"
#include "platform/result.hpp"
#include "search/search_index.hpp"
#include "storage/context_pack.hpp"
#include "storage/direction.hpp"
#include "storage/media_store.hpp"
#include "storage/session_format.hpp"
#include "storage/session_store.hpp"
#include "storage/workspace.hpp"

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace vorrel::commands {

// The records answers carry and array arguments bring, each described once: the writers below and the
// page's generated types follow these descriptions. Members keep the host's snake_case names.
extern RecordType const vorrel_record;
extern RecordType const direction_record;
extern RecordType const session_entry_record;
extern RecordType const session_field_record;
extern RecordType const media_attachment_record;
extern RecordType const media_entry_record;
extern RecordType const session_summary_record;
extern RecordType const media_summary_record;
extern RecordType const search_result_record;
extern RecordType const pack_finding_record;
extern RecordType const written_pack_record;

void write(AnswerWriter& out, storage::Vorrel const& vorrel);
void write(AnswerWriter& out, storage::ProjectDirection const& direction);
void write(AnswerWriter& out, storage::SessionListView const& entry);
void write(AnswerWriter& out, storage::MediaAttachment const& media);
void write(AnswerWriter& out, storage::MediaEntry const& entry);
void write(AnswerWriter& out, storage::SessionTypeSummary const& summary);
void write(AnswerWriter& out, storage::MediaSummaryEntry const& summary);
void write(AnswerWriter& out, search::Hit const& hit);
void write(AnswerWriter& out, storage::WrittenPack const& pack);

// The elements of an array argument as records of their type. The first element that is not an object, or
// lacks one of the members as text, refuses the call with the bridge's text naming the argument.
Result<std::vector<storage::SessionFieldInput>>
session_fields_from_json(nlohmann::ordered_json const& array, std::string_view command, std::string_view key);
Result<std::vector<storage::MediaAttachment>> media_attachments_from_json(nlohmann::ordered_json const& array,
                                                                          std::string_view command,
                                                                          std::string_view key);

} // namespace vorrel::commands
