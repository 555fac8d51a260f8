// Fuzzes how the session listing and the context pack take a session document apart: the input is written
// as the one document of a vorrel's sessions folder, which is then listed and classified.

#include "fuzz/scratch.hpp"
#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "storage/context_pack.hpp"
#include "storage/session_store.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace vorrel;
    static std::filesystem::path const vorrel = [] {
        auto const folder = fuzz::scratch_folder() / "listing";
        std::filesystem::create_directories(folder / "sessions");
        return folder;
    }();
    std::string_view const document(reinterpret_cast<char const*>(data), size);
    if (!platform::write_file_atomic(vorrel / "sessions" / "1700000000-fuzz.md", document))
        std::abort();

    auto const listed = storage::list_session_documents(vorrel);
    if (!listed || listed->size() != 1)
        std::abort();
    auto const& [entry, text] = listed->front();
    // A document that is not valid text still lists, with its title and type fallen back.
    bool const readable = text::is_valid_utf8(document);
    if (text != (readable ? document : std::string_view{}) || entry.timestamp != 1700000000 ||
        entry.file_name != "1700000000-fuzz.md" || entry.session_type.empty() ||
        entry.title.find('\n') != std::string::npos)
        std::abort();

    storage::is_low_signal(text);
    storage::extract_notes(text);
    storage::session_context(*listed);
    return 0;
}
