/*
 * Tests the media library kept under a vorrel folder. select_and_copy_media asks the sandbox's
 * file picker for files and copies each into media/<category slug>/<clock seconds>/ with a
 * metadata file beside it. list_media walks media/ into entries sorted newest first,
 * summarize_media keeps the first few entries of each category in that order, and
 * delete_media_file removes a file along with its metadata. The naming rules media_type,
 * media_display_name and media_category_slug are tested on their own and show up again in copies
 * and listings.
 */
#include "storage/media_metadata.hpp"
#include "storage/media_store.hpp"
#include "tests/support/fakes.hpp"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace vorrel::storage {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;
using testing::write_all;

namespace {

// A link gets a time of its own, which the listing shows for a link whose target is gone.
void set_modification_time(fs::path const& file, std::int64_t seconds) {
#ifdef _WIN32
    testing::set_modified_seconds(file, seconds);
#else
    timespec const times[2] = {{seconds, 0}, {seconds, 0}};
    // Access and modification time both get the given seconds. AT_SYMLINK_NOFOLLOW sets them on
    // the link itself, which is how a dangling link gets a time at all, since following it would
    // find no file.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
#endif
}

std::int64_t modification_time(fs::path const& file) {
    return testing::modified_seconds(file);
}

// The names are sorted so the comparison does not depend on the order in which the file system
// lists them.
std::vector<std::string> sorted_names_in(fs::path const& folder) {
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(testing::text_of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Matches on file name alone and returns the first such entry, or null; the pointer is only valid
// while entries lives.
MediaEntry const* find_entry(std::vector<MediaEntry> const& entries, std::string const& file_name) {
    auto const found = std::find_if(entries.begin(), entries.end(),
                                    [&](MediaEntry const& e) { return e.file_name == file_name; });
    return found == entries.end() ? nullptr : &*found;
}

} // namespace

TEST(MediaType, FollowsTheLowerCasedExtension) {
    struct Case {
        fs::path file;
        std::string media_type;
        std::string display_name;
    };
    // The type follows only the last extension, lower-cased, and anything unknown or missing is
    // "file". The display name drops just that last extension, so "archive.tar.gz" shows as
    // "archive.tar". A name that is only a dot and an extension is kept whole, a trailing dot is
    // dropped, and a name that is not text shows as "Untitled media" though its type still comes
    // from the extension.
    std::vector<Case> const cases = {
        {"/m/photo.JPG", "image", "photo"},
        {"/m/shot.jpeg", "image", "shot"},
        {"/m/anim.Gif", "image", "anim"},
        {"/m/model.FCStd", "cad", "model"},
        {"/m/bracket.step", "cad", "bracket"},
        {"/m/plate.3mf", "cad", "plate"},
        {"/m/clip.MKV", "video", "clip"},
        {"/m/run.mov", "video", "run"},
        {"/m/datasheet.PDF", "pdf", "datasheet"},
        {"/m/notes.txt", "file", "notes"},
        {"/m/README", "file", "README"},
        {"/m/archive.tar.gz", "file", "archive.tar"},
        {"/m/pdf", "file", "pdf"},
        {"/m/.png", "file", ".png"},
        {"/m/photo.", "file", "photo"},
        {"/m/photo.png.bak", "file", "photo.png"},
        {fs::path("/m") / testing::name_not_text("odd.p", "g"), "file", "Untitled media"},
        {fs::path("/m") / testing::name_not_text("", ".png"), "image", "Untitled media"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(media_type(c.file), c.media_type) << c.file;
        EXPECT_EQ(media_display_name(c.file), c.display_name) << c.file;
    }
}

TEST(MediaCategory, BlankIsOtherAndTheRestIsTheSlug) {
    struct Case {
        std::string category;
        std::string slug;
    };
    // Blank text becomes "other". Otherwise ASCII letters are lower-cased, each run of other
    // characters becomes one hyphen, and hyphens are trimmed at both ends. So "Ünïcode" gives
    // "n-code", and text that is all punctuation gives an empty slug, not "other".
    std::vector<Case> const cases = {
        {"", "other"},
        {"   \t", "other"},
        {"Quick Capture", "quick-capture"},
        {"R&D / Tests", "r-d-tests"},
        {"Ünïcode", "n-code"},
        {"Design / CAD", "design-cad"},
        {"?!", ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(media_category_slug(c.category), c.slug) << c.category;
}

TEST(SelectAndCopyMedia, CancelledDialogCreatesNothing) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    // The picker's answer is left empty, which the call takes as a cancelled dialog: success with
    // no attachments.
    auto const copied = select_and_copy_media(box.services, vorrel.string(), "Photos");
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_TRUE(copied->empty());
    EXPECT_EQ(box.file_picker.titles, std::vector<std::string>{"Attach Evidence / Media"});
    EXPECT_FALSE(fs::exists(box.home.path() / "Projects"));
}

TEST(SelectAndCopyMedia, CopiesContentAndTimeIntoABatchFolderWithMetadata) {
    Sandbox box;
    fs::path const sources = box.home.path() / "Pictures";
    write_all(sources / "photo.JPG", "jpeg bytes");
    write_all(sources / "archive.tar.gz", std::string(200000, 'z'));
    set_modification_time(sources / "photo.JPG", 1600000000);
    set_modification_time(sources / "archive.tar.gz", 1500000000);
    // The root folder "/" among the picks gives no attachment and no error. The named folder in
    // the failure test is refused instead.
    box.file_picker.answer = {sources / "photo.JPG", "/", sources / "archive.tar.gz"};
    // This clock value becomes the batch folder's name.
    box.clock.seconds = 1700000123;

    // The vorrel folder need not exist yet: the first attach makes it.
    fs::path const vorrel = box.root() / "arm";
    // The category is given with spaces and punctuation; the folder and each attachment's category
    // carry only its slug, "r-d-tests".
    auto const copied = select_and_copy_media(box.services, vorrel.string(), " R&D / Tests ");
    ASSERT_TRUE(copied) << copied.error();

    fs::path const batch = vorrel / "media" / "r-d-tests" / "1700000123";
    // Each display name is the file name without its last extension, and the caption starts empty,
    // matching the metadata file written beside the copy.
    std::vector<MediaAttachment> const expected = {
        {"photo.JPG", (batch / "photo.JPG").string(), "r-d-tests", "image", "photo", ""},
        {"archive.tar.gz", (batch / "archive.tar.gz").string(), "r-d-tests", "file", "archive.tar", ""},
    };
    EXPECT_EQ(*copied, expected);
    EXPECT_EQ(read_all(batch / "photo.JPG"), "jpeg bytes");
    EXPECT_EQ(read_all(batch / "archive.tar.gz"), std::string(200000, 'z'));
    // The copy keeps the source's modification time rather than taking the clock's.
    EXPECT_EQ(modification_time(batch / "photo.JPG"), 1600000000);
    EXPECT_EQ(read_all(batch / "photo.JPG.vorrel-media.json"),
              "{\n  \"display_name\": \"photo\",\n  \"caption\": \"\"\n}");
    // Only the two copies and their metadata files are in the batch, so no temporary file remains.
    EXPECT_EQ(sorted_names_in(batch),
              (std::vector<std::string>{"archive.tar.gz", "archive.tar.gz.vorrel-media.json", "photo.JPG",
                                        "photo.JPG.vorrel-media.json"}));

    // The library shows the source's time, not the attach time.
    auto const listed = list_media(vorrel.string());
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    // photo.JPG comes first because its source time of 1600000000 is newer than the archive's
    // 1500000000; the clock's 1700000123 appears in no entry.
    EXPECT_EQ((*listed)[0], (MediaEntry{"photo.JPG", (batch / "photo.JPG").string(), "r-d-tests", "image",
                                        1600000000, "photo", ""}));
    EXPECT_EQ((*listed)[1].timestamp, 1500000000u);
}

TEST(SelectAndCopyMedia, ANameTakenInTheBatchGetsACounterAndReplacesNothing) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    write_all(box.home.path() / "a" / "photo.jpg", "first");
    write_all(box.home.path() / "b" / "photo.jpg", "second");
    write_all(box.home.path() / "c" / "photo.jpg", "third");
    write_all(box.home.path() / "a" / "README", "readme one");
    write_all(box.home.path() / "b" / "README", "readme two");

    box.file_picker.answer = {box.home.path() / "a" / "photo.jpg", box.home.path() / "a" / "README"};
    ASSERT_TRUE(select_and_copy_media(box.services, vorrel.string(), "Photos"));
    // The clock is left at the sandbox's value, so both attaches share this batch folder.
    fs::path const batch = vorrel / "media" / "photos" / "1700000000";
    // The user captions the first copy before attaching again within the same second.
    ASSERT_TRUE(write_media_metadata(batch / "photo.jpg", {.display_name = "Front", .caption = "kept"}));
    // A metadata file left without its media file still holds the name it is for.
    write_all(batch / "photo-2.jpg.vorrel-media.json", R"({"display_name":"orphan","caption":""})");

    box.file_picker.answer = {box.home.path() / "b" / "photo.jpg", box.home.path() / "c" / "photo.jpg",
                              box.home.path() / "b" / "README"};
    auto const again = select_and_copy_media(box.services, vorrel.string(), "photos");
    ASSERT_TRUE(again) << again.error();
    ASSERT_EQ(again->size(), 3u);
    // photo.jpg is taken by a file and photo-2.jpg only by a metadata file, yet both count as
    // taken. So the first new copy is photo-3.jpg and the next one in the same call is
    // photo-4.jpg. A name without an extension gets its counter at the end: README-2.
    EXPECT_EQ((*again)[0].file_name, "photo-3.jpg");
    EXPECT_EQ((*again)[0].display_name, "photo-3");
    EXPECT_EQ((*again)[0].media_type, "image");
    EXPECT_EQ((*again)[1].file_name, "photo-4.jpg");
    EXPECT_EQ((*again)[2].file_name, "README-2");

    EXPECT_EQ(read_all(batch / "photo.jpg"), "first");
    // The caption set on the first copy and the orphaned metadata file are both left as they were.
    EXPECT_EQ(read_media_metadata(batch / "photo.jpg"), (MediaMetadata{"Front", "kept"}));
    EXPECT_EQ(read_media_metadata(batch / "photo-2.jpg"), (MediaMetadata{"orphan", ""}));
    EXPECT_EQ(read_all(batch / "photo-3.jpg"), "second");
    EXPECT_EQ(read_all(batch / "photo-4.jpg"), "third");
    EXPECT_EQ(read_all(batch / "README"), "readme one");
    EXPECT_EQ(read_all(batch / "README-2"), "readme two");
    // The new copy's metadata takes its display name from the numbered name.
    EXPECT_EQ(read_media_metadata(batch / "README-2"), (MediaMetadata{"README-2", ""}));
}

TEST(SelectAndCopyMedia, AFailedCopyAnswersTheSystemTextAndKeepsEarlierCopies) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    write_all(box.home.path() / "good.png", "png");
    fs::create_directories(box.home.path() / "a-folder.png");
    if (!testing::has_fifos)
        GTEST_SKIP() << testing::no_fifos;
    ASSERT_EQ(testing::make_fifo(box.home.path() / "pipe.png"), 0);
    // A device or a pipe is refused rather than read for ever or waited on.
    for (auto const& [bad, error] : std::vector<std::pair<fs::path, std::string>>{
             {box.home.path() / "missing.png", "No such file or directory"},
             {box.home.path() / "a-folder.png", "Is a directory"},
             {"/dev/zero", "Invalid argument"},
             {box.home.path() / "pipe.png", "Invalid argument"},
         }) {
        // Each attempt moves the clock on by one second, so it writes to a batch folder of its own
        // and the check below sees only its files.
        box.clock.seconds += 1;
        // good.png is picked both before and after the bad file. A batch holding one good.png and
        // no good-2.png shows that copying stopped at the failure.
        box.file_picker.answer = {box.home.path() / "good.png", bad, box.home.path() / "good.png"};
        auto const copied = select_and_copy_media(box.services, vorrel.string(), "");
        ASSERT_FALSE(copied) << bad;
        // The error is the bare system text, naming no path, and a blank category puts the batch
        // under "other".
        EXPECT_EQ(copied.error(), error);
        // The first copy and its metadata stay; nothing after the failure was copied, no temporary is left.
        EXPECT_EQ(sorted_names_in(vorrel / "media" / "other" / std::to_string(box.clock.seconds)),
                  (std::vector<std::string>{"good.png", "good.png.vorrel-media.json"}));
    }
}

TEST(SelectAndCopyMedia, APunctuationCategoryPutsTheBatchInTheMediaFolder) {
    Sandbox box;
    write_all(box.home.path() / "x.stl", "solid");
    box.file_picker.answer = {box.home.path() / "x.stl"};
    fs::path const vorrel = box.root() / "arm";
    // Punctuation alone gives an empty slug, which is not turned into "other" the way a blank
    // category is. The batch folder sits directly in media/ and the attachment's category is
    // empty.
    auto const copied = select_and_copy_media(box.services, vorrel.string(), "?!");
    ASSERT_TRUE(copied) << copied.error();
    ASSERT_EQ(copied->size(), 1u);
    EXPECT_EQ((*copied)[0].category, "");
    EXPECT_EQ(read_all(vorrel / "media" / "1700000000" / "x.stl"), "solid");
}

TEST(SelectAndCopyMedia, ARelativeVorrelPathIsRefusedBeforeTheDialog) {
    Sandbox box;
    for (std::string const path : {"", "arm", "./arm"}) {
        auto const copied = select_and_copy_media(box.services, path, "Photos");
        ASSERT_FALSE(copied) << path;
        EXPECT_EQ(copied.error(), "Vorrel path must be an absolute path.");
    }
    // No dialog title was recorded, so the path was checked before the picker was asked.
    EXPECT_TRUE(box.file_picker.titles.empty());
}

TEST(SelectAndCopyMedia, AClockBeforeTheEpochFailsBeforeAnythingIsCreated) {
    Sandbox box;
    write_all(box.home.path() / "x.png", "png");
    box.file_picker.answer = {box.home.path() / "x.png"};
    box.clock.seconds = -1;
    auto const copied = select_and_copy_media(box.services, (box.root() / "arm").string(), "Photos");
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error(), "The system clock is set before 1970.");
    // Not even the sandbox root exists afterwards, so the clock is checked before any folder is
    // made.
    EXPECT_FALSE(fs::exists(box.root()));
}

TEST(ListMedia, ListsHandPlacedFilesWithTheirCategoriesAndMetadataFallbacks) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::path const media = vorrel / "media";
    struct Case {
        fs::path file;
        std::optional<std::string> metadata;
        std::string category;
        std::string display_name;
        std::string caption;
    };
    // The category is the first folder under media/, however deep the file sits, and a file
    // directly in media/ takes its own file name as its category. Metadata is used only when
    // complete and valid, with its text kept untrimmed. Otherwise the display name falls back to
    // the file name without its extension and the caption to empty.
    std::vector<Case> const cases = {
        {media / "loose.png", std::nullopt, "loose.png", "loose", ""},
        {media / "photos" / "x" / "y" / "deep.mp4", std::nullopt, "photos", "deep", ""},
        {media / "photos" / "1" / "kept.jpg",
         R"({"caption":"  as stored ","extra":1,"display_name":"  Front "})", "photos", "  Front ",
         "  as stored "},
        {media / "photos" / "1" / "empty.jpg", R"({"display_name":"","caption":""})", "photos", "", ""},
        {media / "b" / "no-caption.pdf", R"({"display_name":"Named"})", "b", "no-caption", ""},
        {media / "b" / "not-json.pdf", "{display_name: x", "b", "not-json", ""},
        {media / "b" / "wrong-type.pdf", R"({"display_name":3,"caption":""})", "b", "wrong-type", ""},
        {media / "b" / "bad-bytes.pdf", "{\"display_name\":\"\xFF\",\"caption\":\"\"}", "b", "bad-bytes", ""},
    };
    for (auto const& c : cases) {
        write_all(c.file, "data");
        if (c.metadata)
            write_all(media_metadata_path(c.file), *c.metadata);
    }
    // A metadata file is never a media item, also when its media file is gone.
    write_all(media / "b" / "gone.png.vorrel-media.json", R"({"display_name":"gone","caption":""})");
    // A metadata "file" that is a folder counts as absent.
    fs::create_directories(media / "c" / "odd.png.vorrel-media.json");
    write_all(media / "c" / "odd.png", "data");
    // Nor does a pipe in its place, which nothing will ever write to.
    write_all(media / "c" / "piped.png", "data");
    if (!testing::has_fifos)
        GTEST_SKIP() << testing::no_fifos;
    // Listing has to return despite this pipe; it is treated as missing metadata, just as the
    // folder is.
    ASSERT_EQ(testing::make_fifo(media / "c" / "piped.png.vorrel-media.json"), 0);

    auto const listed = list_media(vorrel.string());
    ASSERT_TRUE(listed) << listed.error();
    // Every case plus odd.png and piped.png; none of the metadata files, gone.png's included, is
    // an entry.
    ASSERT_EQ(listed->size(), cases.size() + 2);
    for (auto const& c : cases) {
        auto const* entry = find_entry(*listed, c.file.filename().string());
        ASSERT_NE(entry, nullptr) << c.file;
        EXPECT_EQ(entry->path, c.file.string());
        EXPECT_EQ(entry->category, c.category) << c.file;
        EXPECT_EQ(entry->media_type, media_type(c.file));
        EXPECT_EQ(entry->display_name, c.display_name) << c.file;
        EXPECT_EQ(entry->caption, c.caption) << c.file;
    }
    ASSERT_NE(find_entry(*listed, "odd.png"), nullptr);
    EXPECT_EQ(find_entry(*listed, "odd.png")->display_name, "odd");
    ASSERT_NE(find_entry(*listed, "piped.png"), nullptr);
    EXPECT_EQ(find_entry(*listed, "piped.png")->display_name, "piped");
}

TEST(ListMedia, OnlyFilesNamedLikeMetadataAreSkippedLinksAndFoldersOfThatNameAreNot) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::path const media = vorrel / "media";
    // A folder and a link to a folder under a metadata name are walked like any folder.
    write_all(media / "c" / "x.png.vorrel-media.json" / "inside.png", "data");
    write_all(box.root() / "elsewhere" / "linked.png", "data");
    fs::create_directory_symlink(box.root() / "elsewhere", media / "c" / "y.png.vorrel-media.json");
    // A link to a file under a metadata name is metadata, as the file itself would be.
    write_all(box.root() / "target.json", R"({"display_name":"t","caption":""})");
    fs::create_symlink(box.root() / "target.json", media / "c" / "z.png.vorrel-media.json");

    auto const listed = list_media(vorrel.string());
    ASSERT_TRUE(listed) << listed.error();
    std::vector<std::string> names;
    for (auto const& entry : *listed)
        names.push_back(entry.file_name + " in " + entry.category);
    std::sort(names.begin(), names.end());
    // Both files reached through metadata-named folders count under category c, the first folder
    // under media/ on their path. z.png's link is skipped and has no entry of its own.
    EXPECT_EQ(names, (std::vector<std::string>{"inside.png in c", "linked.png in c"}));
}

TEST(ListMedia, NewestFirstKeepingWalkOrderForEqualTimes) {
    Sandbox box;
    fs::path const media = box.root() / "arm" / "media";
    std::vector<std::pair<std::string, std::int64_t>> const files = {
        {"a/one.png", 100},  {"a/two.png", 300}, {"b/three.png", 200}, {"b/four.png", 300},
        {"c/five.png", 200}, {"old.png", -50},   {"c/six.png", 300},
    };
    for (auto const& [name, time] : files) {
        write_all(media / name, "x");
        set_modification_time(media / name, time);
    }
    // media_walk gives the raw walk order, from which the expected listing is built below.
    auto walked = media_walk(media);
    ASSERT_TRUE(walked) << walked.error();
    auto const listed = list_media((box.root() / "arm").string());
    ASSERT_TRUE(listed);

    // The expected order is the walk order sorted by time alone, whatever order the file system lists in.
    std::vector<std::string> expected;
    // Taking times from 300 down to 0 and keeping walk order within each time is a stable sort,
    // newest first. old.png, set to -50, is found only under 0.
    for (std::uint64_t time : {300u, 200u, 100u, 0u})
        for (auto const& entry : *walked)
            if (entry.timestamp == time)
                expected.push_back(entry.file_name);
    std::vector<std::string> got;
    for (auto const& entry : *listed)
        got.push_back(entry.file_name);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(listed->back().file_name, "old.png") << "a time before 1970 lists as 0";
    EXPECT_EQ(listed->back().timestamp, 0u);
}

TEST(SummarizeMedia, TheLibrarysFirstFilesOfEachCategoryInItsOrderWithCounts) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::path const media = vorrel / "media";
    // Ties of time in one category, a category of one, a file directly in media/, metadata on a kept file
    // and on one left out.
    std::vector<std::pair<std::string, std::int64_t>> const files = {
        {"a/1/one.png", 100}, {"a/1/two.png", 350},  {"a/2/three.png", 300}, {"a/2/four.png", 300},
        {"a/3/five.png", 50}, {"b/1/six.stl", 200},  {"c/seven.pdf", 400},   {"c/x/eight.mp4", 10},
        {"loose.txt", 250},   {"c/x/nine.mp4", 400},
    };
    for (auto const& [name, time] : files) {
        write_all(media / name, "x");
        set_modification_time(media / name, time);
    }
    ASSERT_TRUE(write_media_metadata(media / "a/1/two.png", {.display_name = "Two", .caption = "kept"}));
    ASSERT_TRUE(
        write_media_metadata(media / "a/3/five.png", {.display_name = "Five", .caption = "left out"}));

    auto const listed = list_media(vorrel);
    ASSERT_TRUE(listed);
    for (std::size_t per : {1u, 2u, 3u, 10u}) {
        auto const summary = summarize_media(vorrel, per);
        ASSERT_TRUE(summary) << summary.error();
        // Derived from the full listing: its first `per` files of each category, in its order.
        std::vector<MediaSummaryEntry> expected;
        std::map<std::string, std::uint64_t> counts;
        for (auto const& entry : *listed)
            ++counts[entry.category];
        std::map<std::string, std::size_t> taken;
        for (auto const& entry : *listed)
            if (taken[entry.category]++ < per)
                expected.push_back({entry, counts[entry.category]});
        EXPECT_EQ(*summary, expected) << "per category " << per;
    }
    auto const one = summarize_media(vorrel, 1);
    ASSERT_TRUE(one);
    auto const two =
        std::find_if(one->begin(), one->end(), [](auto const& s) { return s.entry.category == "a"; });
    ASSERT_NE(two, one->end());
    // Category a holds five files, and two.png at 350 is its newest, so with one per category it
    // is the one kept, along with its metadata. five.png at 50 is the oldest and appears only in
    // the case of 10 per category.
    EXPECT_EQ(two->category_count, 5u);
    EXPECT_EQ(two->entry.display_name, "Two");
    EXPECT_EQ(two->entry.caption, "kept");

    for (fs::path const& path : {box.root() / "nowhere", fs::path("relative")}) {
        // A missing vorrel folder and a relative path both give an empty summary rather than an
        // error.
        auto const none = summarize_media(path, 3);
        ASSERT_TRUE(none) << path;
        EXPECT_TRUE(none->empty()) << path;
    }
}

TEST(ListMedia, AMissingFolderOrPathIsAnEmptyListAndARelativePathListsNothing) {
    Sandbox box;
    fs::create_directories(box.root() / "arm");
    // A relative path would be read against the working folder, which here holds media of its own.
    write_all(box.home.path() / "rel" / "media" / "x.png", "x");
    struct WorkingFolder {
        fs::path previous = fs::current_path();
        // The destructor restores the working folder even when an assertion ends the test early.
        ~WorkingFolder() { fs::current_path(previous); }
    } const restore;
    // With home as the working folder, "rel" would find rel/media/x.png, so its empty listing
    // shows that relative paths are not resolved.
    fs::current_path(box.home.path());
    for (std::string const& path :
         {(box.root() / "arm").string(), (box.root() / "nope").string(), std::string{}, std::string{"rel"}}) {
        // An existing vorrel folder without media/, a missing vorrel folder and an empty path all
        // give empty listings, not errors.
        auto const listed = list_media(path);
        ASSERT_TRUE(listed) << path;
        EXPECT_TRUE(listed->empty()) << path;
    }
}

TEST(ListMedia, FollowsFolderLinksButNotBackIntoTheWalk) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::path const media = vorrel / "media";
    write_all(media / "photos" / "a.png", "a");
    write_all(box.home.path() / "elsewhere" / "b.png", "b");
    fs::create_directory_symlink("..", media / "photos" / "up");        // back to the media folder
    fs::create_directory_symlink(".", media / "photos" / "here");       // to itself
    fs::create_directory_symlink("../..", media / "photos" / "vorrel"); // around through the vorrel
    fs::create_directory_symlink(box.home.path() / "elsewhere", media / "linked"); // out of the tree
    fs::create_symlink(box.home.path() / "no-such-file.png", media / "photos" / "dangling.png");
    // The link's own time is set, since its target does not exist.
    set_modification_time(media / "photos" / "dangling.png", 1234);

    auto const listed = list_media(vorrel.string());
    ASSERT_TRUE(listed) << listed.error();
    std::vector<std::string> paths;
    for (auto const& entry : *listed)
        paths.push_back(entry.path);
    std::sort(paths.begin(), paths.end());
    // The vorrel link leads into the vorrel folder, which is not being walked, and its media folder is. The
    // link out of the workspace is not followed.
    std::vector<std::string> expected = {
        (media / "photos" / "a.png").string(),
        (media / "photos" / "dangling.png").string(),
    };
    EXPECT_EQ(paths, expected);
    // 1234 is the link's own time, the only time a dangling link has.
    EXPECT_EQ(find_entry(*listed, "dangling.png")->timestamp, 1234u);
}

TEST(ListMedia, AnUnlistableFolderFailsWithTheSystemTextNamingIt) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    write_all(vorrel / "media", "a file where the media folder belongs");
    auto const listed = list_media(vorrel.string());
    ASSERT_FALSE(listed);
    // Unlike a missing folder, a file in media's place is an error, and listing errors add ": "
    // and the path to the system text.
    EXPECT_EQ(listed.error(), "Not a directory: " + (vorrel / "media").string());
}

TEST(DeleteMediaFile, RemovesTheFileAndItsMetadataWhicheverIsThere) {
    Sandbox box;
    fs::path const batch = box.root() / "arm" / "media" / "photos" / "1700000000";
    write_all(batch / "both.png", "x");
    ASSERT_TRUE(write_media_metadata(batch / "both.png", {"Both", ""}));
    write_all(batch / "file-only.png", "x");
    ASSERT_TRUE(write_media_metadata(batch / "meta-only.png", {"Meta", ""}));
    write_all(batch / "neighbour.png", "x");
    ASSERT_TRUE(write_media_metadata(batch / "neighbour.png", {"Stay", ""}));
    // This is the name that a file whose name is not text uses for its metadata, as
    // media_metadata_path gives it.
    write_all(batch / "media.vorrel-media.json",
              R"({"display_name":"of the file named media","caption":""})");
    fs::path const not_text = testing::name_not_text("bad", "name.png");
    write_all(batch / not_text, "x");

    for (fs::path const& name : {fs::path("both.png"), fs::path("file-only.png"), fs::path("meta-only.png"),
                                 fs::path("never-there.png"), not_text}) {
        // Each deletion succeeds whether the file, its metadata, both or neither exist.
        auto const deleted = delete_media_file(batch / name);
        ASSERT_TRUE(deleted) << testing::text_of(name) << ": " << deleted.error();
    }
    // A file without a name of its own leaves the fallback metadata file, which belongs to another file.
    EXPECT_EQ(sorted_names_in(batch), (std::vector<std::string>{"media.vorrel-media.json", "neighbour.png",
                                                                "neighbour.png.vorrel-media.json"}));
    for (std::string const relative : {"", "photo.png", "media/photo.png"}) {
        // Empty and relative paths are refused with a fixed message.
        auto const refused = delete_media_file(relative);
        ASSERT_FALSE(refused) << relative;
        EXPECT_EQ(refused.error(), "Media path must be an absolute path.");
    }
}

TEST(DeleteMediaFile, NeverRemovesAFolderAndKeepsTheMetadataThen) {
    Sandbox box;
    fs::path const folder = box.root() / "arm" / "media" / "clip.mp4";
    fs::create_directories(folder);
    ASSERT_TRUE(write_media_metadata(folder, {"Clip", ""}));
    auto const deleted = delete_media_file(folder.string());
    ASSERT_FALSE(deleted);
    // A folder is refused with the bare system text, and the metadata beside it is kept as well.
    EXPECT_EQ(deleted.error(), "Is a directory");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(media_metadata_path(folder)));
}

} // namespace vorrel::storage
