#pragma once

#include "commands/answer_writer.hpp"
#include "commands/command_signatures.hpp"
#include "platform/result.hpp"

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace vorrel::cli {

using Words = std::span<std::string const>;

extern std::string_view const overall_help;

struct Subcommand {
    std::string_view name;
    std::string_view usage;
    std::size_t min_words;
    std::size_t max_words;
    std::string_view command; // empty: the first word names the command
    // The JSON arguments of the command from the words after the subcommand's name; an error is a usage
    // error.
    Result<nlohmann::ordered_json> (*arguments)(Words words, std::istream& in,
                                                commands::Command const* command);
    // Run after the command, with the same arguments, when --stdout is given; --stdout is refused without it.
    std::string_view stdout_command;
    // How the answer prints without --json: rows of the listed members, or JSON for a person.
    commands::AnswerFormat format;
    commands::RowLayout rows;
    // A subcommand answered from the program's own tables instead of by a command: as JSON, and as text.
    void (*local)(commands::AnswerWriter& out) = nullptr;
    void (*local_text)(std::string& out) = nullptr;
    // Notes for a person about the command's answer, written to standard error so that standard output
    // keeps only what a script reads (the answer, or the --stdout document).
    void (*notes)(nlohmann::ordered_json const& answer, std::string& out) = nullptr;
};

Subcommand const* find_subcommand(std::string_view name);

} // namespace vorrel::cli
