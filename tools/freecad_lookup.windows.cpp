#include "tools/freecad_lookup.hpp"
#include "tools/freecad_lookup_detail.hpp"

#include "platform/fs.hpp"

namespace vorrel::tools {

namespace fs = std::filesystem;

// Windows has no execute permission to ask for: a program is a plain file.
bool passes(fs::path const& path, FileCheck check) {
    auto const status = platform::file_status(path, platform::Links::Follow);
    if (!status)
        return false;
    return check == FileCheck::Exists || status->kind == platform::FileKind::Regular;
}

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> out;
    while (true) {
        std::size_t const at = text.find(separator);
        out.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return out;
        text.remove_prefix(at + 1);
    }
}

// PATH's folders. A ";" inside double quotes belongs to the folder's name; the quotes themselves are not
// part of it.
std::vector<std::string> path_folders(std::string_view text) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (char const c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

} // namespace

std::optional<fs::path> find_executable_on_path(std::optional<std::string> const& path_variable,
                                                std::string const& name,
                                                std::optional<std::string> const& path_extensions) {
    if (!path_variable || name.empty() || name.find_first_of("/\\:") != std::string::npos)
        return std::nullopt;
    // A name with an extension is taken as it is; otherwise each of PATHEXT's in turn, as cmd would.
    std::vector<std::string> names;
    if (name.find('.') != std::string::npos) {
        names.push_back(name);
    } else {
        for (auto const& extension : split(path_extensions.value_or(".COM;.EXE;.BAT;.CMD"), ';'))
            if (!extension.empty())
                names.push_back(name + extension);
    }
    for (std::string const& folder_text : path_folders(*path_variable)) {
        fs::path const folder = platform::path_from_utf8(folder_text);
        if (!folder.is_absolute())
            continue;
        for (auto const& candidate : names)
            if (passes(folder / platform::path_from_utf8(candidate), FileCheck::ExecutableFile))
                return folder / platform::path_from_utf8(candidate);
    }
    return std::nullopt;
}

} // namespace vorrel::tools
