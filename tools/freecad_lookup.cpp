/*
 * Finds a FreeCAD program by trying the places of a FreeCadPlaces value in a fixed order and
 * answering the first hit. PATH names go to the injected lookup, fixed candidates are tested with
 * passes, and each search root is listed for entries whose lowercased name contains "freecad".
 */
#include "tools/freecad_lookup.hpp"
#include "tools/freecad_lookup_detail.hpp"

#include "platform/fs.hpp"
#include "platform/text.hpp"

namespace vorrel::tools {

namespace fs = std::filesystem;

namespace {

// Only the last component is lowercased and searched, so "FreeCAD_app" and "freecad" both match;
// the folders above it play no part.
bool named_like_freecad(fs::path const& entry) {
    std::string const name = platform::utf8_of(entry.filename());
    // A name that is not valid text matches nothing.
    return text::is_valid_utf8(name) && text::to_lower(name).find("freecad") != std::string::npos;
}

std::optional<fs::path> search_root(fs::path const& root, FreeCadPlaces const& places) {
    std::error_code error;
    fs::directory_iterator entries(root, error);
    // A root that is missing or cannot be listed is skipped without a word.
    if (error)
        return std::nullopt;
    // An error while advancing ends this root's search with nothing, so entries after it are never
    // seen.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error)
            return std::nullopt;
        fs::path const entry = entries->path();
        if (!named_like_freecad(entry))
            continue;
        if (places.entry_may_be_program && passes(entry, places.check))
            return entry;
        // A failed directory check counts as "not a directory", so that entry is passed over
        // instead of ending the search.
        std::error_code ignored;
        if (!fs::is_directory(entry, ignored))
            continue;
        for (auto const& inside : places.inside_folder)
            if (passes(entry / inside, places.check))
                return entry / inside;
    }
    return std::nullopt;
}

} // namespace

std::optional<fs::path> find_freecad(FreeCadPlaces const& places, PathLookup const& find_on_path) {
    for (auto const& name : places.path_names)
        if (auto found = find_on_path(name))
            return found;
    // Only candidates and search-root hits go through places.check; a PATH hit is taken as the
    // lookup returns it.
    for (auto const& candidate : places.candidates)
        if (passes(candidate, places.check))
            return candidate;
    for (auto const& root : places.search_roots)
        if (auto found = search_root(root, places))
            return found;
    return std::nullopt;
}

} // namespace vorrel::tools
