// Fuzzes the media metadata reader. The input is the content of a metadata file; whatever it reads must
// come back unchanged once written and read again, through either of the reader's two ways (the writer's
// own form, or the JSON parser).

#include "fuzz/scratch.hpp"
#include "platform/fs.hpp"
#include "storage/media_metadata.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace vorrel;
    static std::filesystem::path const folder = [] {
        auto const path = fuzz::scratch_folder() / "metadata";
        std::filesystem::create_directories(path);
        return path;
    }();
    std::string_view const content(reinterpret_cast<char const*>(data), size);
    if (!platform::write_file_atomic(folder / "photo.jpg.vorrel-media.json", content))
        std::abort();
    auto const read = storage::read_media_metadata(folder / "photo.jpg");
    if (!read)
        return 0;
    if (!storage::write_media_metadata(folder / "again.jpg", *read))
        std::abort();
    if (storage::read_media_metadata(folder / "again.jpg") != read)
        std::abort();
    return 0;
}
