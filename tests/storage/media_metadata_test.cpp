/*
 * Tests the JSON file kept beside each media file for its display name and caption.
 * media_metadata_path names that file, write_media_metadata writes a fixed pretty layout there,
 * and read_media_metadata answers a value only for a complete, valid record. The media file itself
 * need not exist for either.
 */
#include "storage/media_metadata.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

namespace vorrel::storage {

namespace fs = std::filesystem;
using testing::read_all;
using testing::TempFolder;
using testing::write_all;

// The suffix is added to the whole name, so every extension stays and a trailing slash is dropped.
// Both ".." and a name that is not text fall back to the fixed name "media" in that folder.
TEST(MediaMetadata, PathSitsBesideTheFileOrFallsBackToMedia) {
    struct Case {
        fs::path media_file;
        fs::path expected;
    };
    std::vector<Case> const cases = {
        {"/v/media/photos/1700/photo.JPG", "/v/media/photos/1700/photo.JPG.vorrel-media.json"},
        {"/v/media/archive.tar.gz", "/v/media/archive.tar.gz.vorrel-media.json"},
        {"/v/media/.hidden", "/v/media/.hidden.vorrel-media.json"},
        {"/v/media/clip/", "/v/media/clip.vorrel-media.json"},
        {"/v/media/..", "/v/media/media.vorrel-media.json"},
        {fs::path("/v/media") / testing::name_not_text("bad", "name.png"),
         "/v/media/media.vorrel-media.json"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(media_metadata_path(c.media_file), c.expected) << c.media_file;
}

// The expected bytes fix the layout: two-space indent, display_name before caption, escaped
// quotes, backslashes, newlines and tabs, the check mark written raw, spaces kept, and no final
// newline.
TEST(MediaMetadata, WritesPrettyJsonByteForByteAndReadsItBack) {
    TempFolder folder;
    fs::path const media = folder.path() / "photo.png";
    MediaMetadata const metadata{.display_name = "  Bracket \"v2\" ✓ ",
                                 .caption = "line one\nline\ttwo \\ end"};
    auto const written = write_media_metadata(media, metadata);
    ASSERT_TRUE(written) << written.error();
    EXPECT_FALSE(fs::exists(media)) << "the media file itself is not created";
    EXPECT_EQ(read_all(folder.path() / "photo.png.vorrel-media.json"),
              "{\n  \"display_name\": \"  Bracket \\\"v2\\\" ✓ \",\n"
              "  \"caption\": \"line one\\nline\\ttwo \\\\ end\"\n}");
    EXPECT_EQ(read_media_metadata(media), metadata);

    // Writing again replaces the whole file, also a longer one.
    write_all(media_metadata_path(media), std::string(500, ' ') + "{}");
    ASSERT_TRUE(write_media_metadata(media, {.display_name = "", .caption = ""}));
    EXPECT_EQ(read_all(media_metadata_path(media)), "{\n  \"display_name\": \"\",\n  \"caption\": \"\"\n}");
}

TEST(MediaMetadata, ReaderTakesOnlyACompleteRecord) {
    struct Case {
        std::string content;
        std::optional<MediaMetadata> expected;
    };
    // Extra keys and any key order are accepted, and a repeated key takes its last value. A
    // missing key, a non-string value, a top-level array, cut-off or trailing text, bad bytes and
    // a raw tab inside a string all give no value.
    std::vector<Case> const cases = {
        {R"({"caption":"c","extra":[1],"display_name":"d"})", MediaMetadata{"d", "c"}},
        {R"({"display_name":"","caption":""})", MediaMetadata{"", ""}},
        {R"({"display_name":"d"})", std::nullopt},
        {R"({"caption":"c"})", std::nullopt},
        {R"({"display_name":5,"caption":"c"})", std::nullopt},
        {R"({"display_name":"d","caption":null})", std::nullopt},
        {R"(["d","c"])", std::nullopt},
        {R"({"display_name":"d","caption":"c")", std::nullopt},
        {"", std::nullopt},
        {"{\"display_name\":\"\xFF\",\"caption\":\"c\"}", std::nullopt},
        // The pretty form the writer makes, and texts that look like it but need the full JSON rules.
        {"{\n  \"display_name\": \"d\",\n  \"caption\": \"c\"\n}", MediaMetadata{"d", "c"}},
        {"{\n  \"display_name\": \"\",\n  \"caption\": \"\"\n}", MediaMetadata{"", ""}},
        {"{\n  \"display_name\": \"a\\\"b\",\n  \"caption\": \"\\u00e9\"\n}",
         MediaMetadata{"a\"b", "\u00e9"}},
        {"{\n  \"display_name\": \"tab\there\",\n  \"caption\": \"c\"\n}", std::nullopt},
        {"{\n  \"display_name\": \"d\",\n  \"caption\": \"c\",\n  \"caption\": \"e\"\n}",
         MediaMetadata{"d", "e"}},
        {"{\n  \"display_name\": \"d\",\n  \"caption\": \"c\"\n} x", std::nullopt},
    };
    for (auto const& c : cases) {
        TempFolder folder;
        write_all(folder.path() / "a.png.vorrel-media.json", c.content);
        EXPECT_EQ(read_media_metadata(folder.path() / "a.png"), c.expected) << c.content;
    }
    TempFolder folder;
    // A missing metadata file gives no value rather than an error.
    EXPECT_EQ(read_media_metadata(folder.path() / "missing.png"), std::nullopt);
}

TEST(MediaMetadata, WriteFailureIsTheSystemTextAndLeavesNothing) {
    TempFolder folder;
    // The missing folder is not created, and the answer is the system's own text for that failure.
    auto const missing = write_media_metadata(folder.path() / "no-folder" / "a.png", {"d", ""});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), testing::system_text(testing::SystemError::MissingFolder));

    // A folder where the metadata file belongs makes the write fail with the bare system text, and
    // the folder is left empty.
    fs::create_directory(folder.path() / "a.png.vorrel-media.json");
    auto const onto_folder = write_media_metadata(folder.path() / "a.png", {"d", ""});
    ASSERT_FALSE(onto_folder);
    EXPECT_EQ(onto_folder.error(), "Is a directory");
    EXPECT_TRUE(fs::is_empty(folder.path() / "a.png.vorrel-media.json"));
}

} // namespace vorrel::storage
