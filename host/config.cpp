/*
 * Answers the host's fixed configuration questions: the page's security policy and how it goes
 * into the entry document, the types served for the page's own files, the shell operations and
 * which windows may call them, how an asset address maps to a regular file inside the workspace,
 * and which flags the web engine reads. The functions share no state beyond the constant operation
 * table, which shell_operations and find_shell_operation both read. asset_file decodes with
 * percent_decode before any path check, and has_engine_switch works on the words engine_flags
 * returns.
 */
#include "host/config.hpp"

#include "platform/scope.hpp"
#include "storage/workspace.hpp"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace vorrel::host {

namespace fs = std::filesystem;

// The asset scheme gets a trailing colon so it reads as a scheme source: with "asset" the image
// directive becomes "img-src 'self' asset:". Scripts and styles fall under default-src, so only
// the app's own origin serves them.
std::string content_security_policy() {
    std::string const self = "'self'";
    std::string const asset = std::string(asset_scheme) + ":";
    return "default-src " + self + "; img-src " + self + " " + asset + "; media-src " + self + " " + asset +
           "; connect-src " + self + " " + asset;
}

std::string_view page_file_type(std::string_view path) {
    struct Type {
        std::string_view extension;
        std::string_view mime;
    };
    // Module scripts and workers are refused under any other type, and WebAssembly is compiled as it
    // streams in only when it comes as application/wasm.
    static constexpr Type types[] = {{".html", "text/html"},        {".js", "text/javascript"},
                                     {".mjs", "text/javascript"},   {".css", "text/css"},
                                     {".wasm", "application/wasm"}, {".woff2", "font/woff2"},
                                     {".json", "application/json"}, {".svg", "image/svg+xml"}};
    // A name that is only the ending, such as ".js", matches nothing, since the size check wants
    // at least one character before it; the first match in table order wins.
    for (auto const& type : types)
        if (path.size() > type.extension.size() && path.ends_with(type.extension))
            return type.mime;
    return {};
}

Result<std::string> with_security_policy(std::string_view index_html) {
    // Only the first literal "<head>" is looked for, so a head tag with attributes or in capitals
    // is not found and the document is refused.
    auto const head = index_html.find("<head>");
    if (head == std::string_view::npos)
        return Error{"The page's entry document has no <head> element."};
    std::string out;
    out.reserve(index_html.size() + 200);
    // Six is the length of "<head>", so the meta element lands right after the tag, ahead of
    // anything else in the head.
    out.append(index_html.substr(0, head + 6));
    out +=
        "\n    <meta http-equiv=\"Content-Security-Policy\" content=\"" + content_security_policy() + "\" />";
    out.append(index_html.substr(head + 6));
    return out;
}

namespace {

constexpr auto Text = ShellArgumentType::Text;
constexpr auto Number = ShellArgumentType::Number;

// Label, title and url must be present; width and height may be left out.
constexpr ShellArgument create_window_arguments[] = {{"label", Text},
                                                     {"title", Text},
                                                     {"url", Text},
                                                     {"width", Number, Presence::Optional},
                                                     {"height", Number, Presence::Optional}};
constexpr ShellArgument open_url_arguments[] = {{"url", Text}};

// Both entries set needs_window, so both run on the GUI thread.
constexpr ShellOperation operations[] = {
    {create_window_operation, create_window_arguments, true},
    {open_url_operation, open_url_arguments, true},
};

} // namespace

std::span<ShellOperation const> shell_operations() {
    return operations;
}

ShellOperation const* find_shell_operation(std::string_view name) {
    for (auto const& operation : operations)
        if (operation.name == name)
            return &operation;
    return nullptr;
}

bool is_shell_operation(std::string_view name) {
    return name.starts_with("shell:");
}

bool is_granted(std::string_view window_label, std::string_view operation) {
    // Only the launcher and windows labelled "vorrel-…" are known; even for them only
    // create_window passes, so open_url is refused on every window.
    bool const known_window = window_label == launcher_label || window_label.starts_with("vorrel-");
    // The link opener's operations are deliberately never granted: pages open addresses with open_file.
    return known_window && operation == create_window_operation;
}

std::string refused_operation_text(std::string_view window_label, std::string_view operation) {
    return std::string(operation) + " not allowed on window " + std::string(window_label);
}

std::string percent_decode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it, otherwise it is copied as it
        // stands: "%2Fa" gives "/a", "%zz" stays "%zz". Decoding runs once, so "%252F" gives
        // "%2F".
        if (text[i] == '%' && i + 2 < text.size()) {
            int const high = hex(text[i + 1]);
            int const low = hex(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // The decoded byte may be anything, NUL included, which is why asset_file looks
                // for '\0' afterwards.
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<fs::path> asset_file(platform::Environment const& environment, std::string_view encoded_path) {
    auto const root = storage::workspace_root(environment);
    if (!root)
        return std::nullopt;
    std::string const decoded = percent_decode(encoded_path);
    // An asset is a file: an address ending in a slash names none, whatever the path resolver makes of it.
    if (decoded.empty() || decoded.front() != '/' || decoded.back() == '/' ||
        decoded.find('\0') != std::string::npos)
        return std::nullopt;
    // The same scope as the commands', except that an asset must exist.
    auto const real_file = platform::real_path_inside(*root, decoded, platform::Missing::Refuse);
    if (!real_file)
        return std::nullopt;

    struct stat info {};
    // Only a regular file passes, so folders, devices and sockets that resolve inside the root are
    // still refused.
    if (::stat(real_file->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return *real_file;
}

namespace {

// The words of the engine's flags variable as the engine splits them: at blanks, with double quotes taken
// out and the blanks between them kept.
std::vector<std::string> flag_words(std::string_view flags) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool in_word = false;
    // For `a "b c" d` this gives "a", "b c" and "d"; a bare `""` gives one empty word, since the
    // quote alone starts a word. Only a space separates words, not a tab.
    for (char const c : flags) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (c == ' ' && !quoted) {
            if (in_word)
                words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word)
        words.push_back(std::move(word));
    return words;
}

// A switch as the engine reads one: "--name" or "-name", with or without "=value".
bool names_switch(std::string_view word, std::string_view name) {
    if (word.starts_with("--"))
        word.remove_prefix(2);
    else if (word.starts_with("-"))
        word.remove_prefix(1);
    else
        return false;
    // With no '=' find gives npos and the whole rest is compared, so "--name" and "-name=1" both
    // name "name".
    return word.substr(0, word.find('=')) == name;
}

} // namespace

std::vector<std::string> engine_flags(std::optional<std::string_view> flags_variable,
                                      std::span<char* const> arguments) {
    // A set variable wins even when empty, which then gives no flags at all; the arguments are
    // read only when it is unset.
    if (flags_variable)
        return flag_words(*flags_variable);
    std::vector<std::string> words;
    bool after_marker = false;
    // Index 0 is the program's name; the marker itself is not kept, only what follows it.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (after_marker)
            words.emplace_back(arguments[i]);
        else
            after_marker = std::string_view(arguments[i]) == "--webEngineArgs";
    }
    return words;
}

bool has_engine_switch(std::span<std::string const> flags, std::string_view name) {
    for (auto const& word : flags) {
        // A bare "--" ends the search, so a switch after it does not count.
        if (word == "--")
            return false;
        if (names_switch(word, name))
            return true;
    }
    return false;
}

} // namespace vorrel::host
