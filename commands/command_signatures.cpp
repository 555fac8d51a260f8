#include "commands/command_signatures.hpp"

#include <array>

namespace vorrel::commands {

namespace {

constexpr auto Text = ArgumentType::Text;
constexpr auto Array = ArgumentType::Array;
constexpr auto Read = Access::Read;
constexpr auto Write = Access::Write;

constexpr ArgumentSpec path[] = {{"path", Text}};
constexpr ArgumentSpec path_and_folder[] = {{"path", Text}, {"folder", Text}};
constexpr ArgumentSpec create_vorrel[] = {{"name", Text}, {"kind", Text}};
constexpr ArgumentSpec save_start_here[] = {{"path", Text},    {"goal", Text},        {"stage", Text},
                                            {"problem", Text}, {"constraints", Text}, {"nextAction", Text}};
constexpr ArgumentSpec save_project_direction[] = {
    {"path", Text},        {"goal", Text},       {"stage", Text},    {"problem", Text},
    {"constraints", Text}, {"nextAction", Text}, {"expected", Array}};
constexpr ArgumentSpec create_session[] = {
    {"path", Text}, {"title", Text}, {"sessionType", Text}, {"fields", Array}, {"media", Array}};
constexpr ArgumentSpec save_session_file[] = {{"path", Text}, {"content", Text}};
constexpr ArgumentSpec select_and_copy_media[] = {{"path", Text}, {"category", Text}};

constexpr std::array signatures{
    CommandSignature{"create_vorrel", create_vorrel, Write},
    CommandSignature{"list_vorrels", {}, Read},
    CommandSignature{"save_start_here", save_start_here, Write},
    CommandSignature{"save_project_direction", save_project_direction, Write},
    CommandSignature{"read_project_direction", path, Read},
    CommandSignature{"start_here_exists", path, Read},
    CommandSignature{"create_session", create_session, Write},
    CommandSignature{"list_sessions", path, Read},
    CommandSignature{"read_session_file", path, Read},
    CommandSignature{"save_session_file", save_session_file, Write},
    CommandSignature{"delete_session_file", path, Write},
    CommandSignature{"select_and_copy_media", select_and_copy_media, Write, Window::Needed},
    CommandSignature{"list_media", path, Read},
    CommandSignature{"delete_media_file", path, Write},
    CommandSignature{"generate_context_pack", path, Write},
    CommandSignature{"read_context_pack", path, Read},
    CommandSignature{"open_context_pack", path, Read},
    CommandSignature{"open_folder", path, Read},
    CommandSignature{"open_subfolder", path_and_folder, Write},
    CommandSignature{"open_vscode", path, Read},
    CommandSignature{"open_vscode_subfolder", path_and_folder, Write},
    CommandSignature{"open_terminal", path, Read},
    CommandSignature{"open_freecad", path, Write},
    CommandSignature{"open_file", path, Read},
};

} // namespace

std::span<CommandSignature const> command_signatures() {
    return signatures;
}

CommandSignature const* find_signature(std::string_view name) {
    for (auto const& signature : signatures)
        if (signature.name == name)
            return &signature;
    return nullptr;
}

std::string_view type_name(ArgumentType type) {
    return type == ArgumentType::Array ? "array" : "text";
}

} // namespace vorrel::commands
