#pragma once

#include "commands/command_table.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vorrel::testing {

// A command's answer as a value, read back from the compact text the table writes for the bridge; nothing
// when the table has no such command.
inline std::optional<Result<commands::Json>> call_command(platform::Services& services, std::string_view name,
                                                          std::string_view arguments) {
    std::string text;
    commands::AnswerWriter out(text, commands::AnswerFormat::Compact);
    auto const outcome = commands::command_table().call(services, name, arguments, out);
    if (!outcome)
        return std::nullopt;
    if (!*outcome)
        return Result<commands::Json>{Error{outcome->error()}};
    return Result<commands::Json>{commands::Json::parse(text)};
}

} // namespace vorrel::testing
