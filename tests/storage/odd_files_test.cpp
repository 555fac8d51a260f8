/*
 * Drives the storage functions against awkward file-system contents: a fan of directory links,
 * stray temporary files, very long titles, a multi-gigabyte document, a dangling link, a named
 * pipe and a link that leads out of the workspace. Each test builds its tree inside a Sandbox and
 * calls one storage entry point. It then checks both the returned value or error text and what is
 * left on disk. Tests that need symbolic links start with VORREL_SKIP_WITHOUT_LINKS, and the pipe
 * test also skips where testing::has_fifos is false.
 */
#include "platform/fs.hpp"
#include "storage/context_pack.hpp"
#include "storage/media_store.hpp"
#include "storage/session_store.hpp"
#include "storage/workspace.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vorrel::storage {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;
using testing::write_all;

TEST(MediaWalk, AFanOfLinksListsEachRealFolderOnce) {
    VORREL_SKIP_WITHOUT_LINKS();
    // 23 folders in a chain, each linked twice from the one before: 44 links, 2^22 paths through them.
    Sandbox box;
    fs::path const media = box.root() / "arm" / "media";
    constexpr int folders = 23;
    for (int i = 0; i < folders; ++i) {
        fs::path const folder = media / "chain" / std::to_string(i);
        write_all(folder / ("f" + std::to_string(i) + ".png"), "x");
        if (i > 0) {
            fs::path const previous = media / "chain" / std::to_string(i - 1);
            // Both links sit in the previous folder and point forward, so every folder doubles the
            // paths that reach the ones after it: folder 22 is reachable 2^22 ways.
            fs::create_directory_symlink(folder, previous / "a");
            fs::create_directory_symlink(folder, previous / "b");
        }
    }
    // A walk that followed every path would list the last file about four million times; exactly
    // 23 entries means each real folder is listed once, however many links reach it.
    auto const listed = media_walk(media);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), static_cast<std::size_t>(folders));
    std::set<std::string> names;
    for (auto const& entry : *listed)
        names.insert(entry.file_name);
    // The names f0 to f22 all differ, so 23 distinct names rule out one folder listed twice while
    // another is missed.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(folders));
}

TEST(MediaWalk, AStrayTemporaryFileIsNeitherMediaNorInThePack) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    fs::path const batch = vorrel / "media" / "photos" / "1700000000";
    write_all(batch / "frame.jpg", "jpeg");
    // Two files shaped like half-written temporaries, one inside a media batch and one at the top
    // of the vorrel folder; neither may reach the listing or the pack.
    write_all(batch / ".vorrel-0123456789ab.tmp", "half a metadata file");
    write_all(vorrel / ".vorrel-ba9876543210.tmp", "half a vorrel.json");

    auto const listed = list_media(vorrel);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].file_name, "frame.jpg");

    auto const pack = generate_context_pack(box.clock, vorrel);
    ASSERT_TRUE(pack) << pack.error();
    std::string const text = read_all(*pack);
    // No text starting with .vorrel- appears anywhere in the pack, while frame.jpg does, so the
    // pack still covers the real media.
    EXPECT_EQ(text.find(".vorrel-"), std::string::npos) << text;
    EXPECT_NE(text.find("frame.jpg"), std::string::npos);
}

TEST(LongNames, AVeryLongTitleOrNameShortensTheSlugAndKeepsTheTextWhole) {
    Sandbox box;
    std::string title;
    for (int i = 0; i < 30; ++i)
        title += "Bracket run " + std::to_string(i) + " ";
    // Ten parts of 14 bytes and twenty of 15 make 440, plus the 6 bytes here: 446 in all, well
    // past the 255 a file name may take.
    title += "\xC3\xBC end"; // past 300 characters, with a non-ASCII one near the end
    ASSERT_GT(title.size(), 300u);

    auto const vorrel = create_vorrel(box.environment, title, "CAD");
    ASSERT_TRUE(vorrel) << vorrel.error();
    EXPECT_EQ(vorrel->name, title);
    EXPECT_LE(vorrel->slug.size(), 255u);
    EXPECT_TRUE(vorrel->slug.starts_with("bracket-run-0-bracket-run-1"));
    // Wherever the slug is cut, it must not end on the hyphen that separated two words.
    EXPECT_FALSE(vorrel->slug.ends_with("-"));
    EXPECT_TRUE(read_all(fs::path(vorrel->path) / "README.md").starts_with("# " + title + "\n"));

    // Both passes use the same title at the same Sandbox second, 1700000000 as the prefix shows,
    // so the second file also carries a counter and must still fit in 255 bytes.
    for (int counter = 1; counter <= 2; ++counter) {
        auto const created = create_session(box.clock, vorrel->path, {.title = title});
        ASSERT_TRUE(created) << created.error();
        fs::path const document(*created);
        EXPECT_LE(document.filename().string().size(), 255u);
        EXPECT_TRUE(document.filename().string().starts_with("1700000000-bracket-run-0")) << document;
        EXPECT_TRUE(read_all(document).starts_with("# Session: " + title + "\n"));
    }
}

TEST(HugeDocuments, AreRefusedAloneWhileTheListingAndThePackGoOn) {
    Sandbox box;
    fs::path const vorrel = box.root() / "arm";
    write_all(vorrel / "sessions" / "1700000001-small.md", "# Session: Small\n\n## Session Type\nBuild\n");
    fs::path const huge = vorrel / "sessions" / "1700000002-huge.md";
    write_all(huge, "");
    // std::uintmax_t{2} << 30 is 2 GiB, far past the 64 MiB limit named in the refusal.
    fs::resize_file(huge, std::uintmax_t{2} << 30);

    auto const read = read_session_file(huge);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "File is too large to open (more than 64 MiB).");

    auto const listed = list_sessions(vorrel);
    ASSERT_TRUE(listed) << listed.error();
    // The huge document still gets an entry, first because its 1700000002 prefix is newer, and the
    // small one after it is read as usual.
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].file_name, "1700000002-huge.md");
    EXPECT_EQ((*listed)[1].title, "Small");

    ASSERT_TRUE(generate_context_pack(box.clock, vorrel));
    // Moving the huge file onto the generated pack's path checks that reading the pack refuses on
    // size in the same words.
    fs::rename(huge, vorrel / "context" / "context-pack.md");
    EXPECT_EQ(read_context_pack(vorrel).error(), "File is too large to open (more than 64 MiB).");
}

TEST(DeleteSessionFile, RemovesALinkToNothingAndRefusesAPipe) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const sessions = box.root() / "arm" / "sessions";
    fs::create_directories(sessions);
    fs::path const dangling = sessions / "1-gone.md";
    // The link points at a file that was never made.
    fs::create_symlink(sessions / "nowhere.md", dangling);
    fs::path const pipe = sessions / "2-pipe.md";
    if (!testing::has_fifos)
        GTEST_SKIP() << testing::no_fifos;
    ASSERT_EQ(testing::make_fifo(pipe), 0);

    EXPECT_TRUE(delete_session_file(dangling));
    EXPECT_FALSE(fs::is_symlink(dangling));
    // A pipe is refused by its type, with the full path in the message, and it is still there
    // afterwards.
    EXPECT_EQ(delete_session_file(pipe).error(), "Not a regular file: " + pipe.string());
    EXPECT_TRUE(fs::is_fifo(pipe));
}

} // namespace vorrel::storage

namespace vorrel::storage {

TEST(CreateVorrel, DoesNotWriteThroughALinkOutOfTheWorkspace) {
    VORREL_SKIP_WITHOUT_LINKS();
    Sandbox box;
    fs::path const outside = box.home.path() / "notes.md";
    write_all(outside, "mine");
    fs::create_directories(box.root() / "arm");
    // README.md inside the new vorrel folder is a link to a file under home, outside the workspace
    // root.
    fs::create_symlink(outside, box.root() / "arm" / "README.md");
    auto const created = create_vorrel(box.environment, "Arm", "CAD");
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(),
              "Path is outside the workspace: " + (box.root() / "arm" / "README.md").string());
    // The outside file keeps its text and no vorrel.json is left, so nothing is written through
    // the link.
    EXPECT_EQ(read_all(outside), "mine");
    EXPECT_FALSE(fs::exists(box.root() / "arm" / "vorrel.json"));
}

} // namespace vorrel::storage
