#include "commands/command_signatures.hpp"

#include <array>

namespace vorrel::commands {

namespace {

constexpr auto Text = ArgumentType::Text;
constexpr auto Array = ArgumentType::Array;

constexpr ArgumentSpec path[] = {{"path", Text}};
constexpr ArgumentSpec path_and_folder[] = {{"path", Text}, {"folder", Text}};
constexpr ArgumentSpec create_vorrel[] = {{"name", Text}, {"kind", Text}};
constexpr ArgumentSpec save_start_here[] = {{"path", Text},    {"goal", Text},        {"stage", Text},
                                            {"problem", Text}, {"constraints", Text}, {"nextAction", Text}};
constexpr ArgumentSpec create_session[] = {
    {"path", Text}, {"title", Text}, {"sessionType", Text}, {"fields", Array}, {"media", Array}};
constexpr ArgumentSpec save_session_file[] = {{"path", Text}, {"content", Text}};
constexpr ArgumentSpec select_and_copy_media[] = {{"path", Text}, {"category", Text}};

constexpr std::array signatures{
    CommandSignature{"create_vorrel", create_vorrel},
    CommandSignature{"list_vorrels", {}},
    CommandSignature{"save_start_here", save_start_here},
    CommandSignature{"read_project_direction", path},
    CommandSignature{"start_here_exists", path},
    CommandSignature{"create_session", create_session},
    CommandSignature{"list_sessions", path},
    CommandSignature{"read_session_file", path},
    CommandSignature{"save_session_file", save_session_file},
    CommandSignature{"delete_session_file", path},
    CommandSignature{"select_and_copy_media", select_and_copy_media},
    CommandSignature{"list_media", path},
    CommandSignature{"delete_media_file", path},
    CommandSignature{"generate_context_pack", path},
    CommandSignature{"read_context_pack", path},
    CommandSignature{"open_context_pack", path},
    CommandSignature{"open_folder", path},
    CommandSignature{"open_subfolder", path_and_folder},
    CommandSignature{"open_vscode", path},
    CommandSignature{"open_vscode_subfolder", path_and_folder},
    CommandSignature{"open_terminal", path},
    CommandSignature{"open_freecad", path},
    CommandSignature{"open_file", path},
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
