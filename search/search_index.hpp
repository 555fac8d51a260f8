#pragma once

#include "platform/result.hpp"
#include "platform/services.hpp"
#include "search/query.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::search {

// What a result is: a session document, the direction document, a media file (by its display name,
// caption or file name) or one of the starting notes of a vorrel's folders ("CAD_NOTES.md").
enum class Kind { Session = 0, Direction = 1, Media = 2, Note = 3 };
std::string_view kind_name(Kind kind);

struct Hit {
    Kind kind = Kind::Session;
    std::string path; // as the listings give it for the vorrel path the caller gave
    std::string title;
    std::uint64_t timestamp = 0; // seconds; 0 where there is none
    std::string session_type;    // sessions only
    std::string excerpt;         // one line of plain text
    std::vector<Mark> marks;     // in code points of the excerpt
};

// The index of the vorrel whose real location is `real_vorrel`: under the cache folder,
// project-vorrel/search/, named by a hash of that location.
Result<std::filesystem::path> index_file(platform::Environment const& environment,
                                         std::filesystem::path const& real_vorrel);

// The best `limit` matches of `query` in the vorrel at `vorrel` (an absolute path the caller checked),
// best first. Before answering, the index is brought up to date with the files as they are now: each
// file's size and modification time are compared with what the index holds, and only what changed is read
// again. The index is built on the first search and built again when it is missing, damaged or of another
// version. Searches of one vorrel from threads of one process, or from several processes, take turns.
// While `changes` vouches that nothing changed under the vorrel since this process last compared every
// file, only the starting notes (in folders a watch of the vorrel leaves out) are looked at.
Result<std::vector<Hit>> search_vorrel(platform::Environment const& environment,
                                       std::filesystem::path const& vorrel, std::string_view query,
                                       std::size_t limit, platform::ChangeWitness const* changes = nullptr);

} // namespace vorrel::search
