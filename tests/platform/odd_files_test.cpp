#include "platform/fs.hpp"
#include "platform/text.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vorrel::platform {

namespace fs = std::filesystem;
using testing::read_all;
using testing::TempFolder;
using testing::write_all;

namespace {

// A file of `size` bytes that takes no room on disk.
void make_sparse(fs::path const& path, off_t size) {
    fs::create_directories(path.parent_path());
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

} // namespace

TEST(AtomicWriter, RefusesWhatIsNotARegularFileAndWritesThroughLinks) {
    TempFolder folder;
    fs::path const pipe = folder.path() / "pipe.md";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    fs::path const dangling = folder.path() / "dangling.md";
    fs::create_symlink(folder.path() / "gone.md", dangling);
    std::vector<fs::path> refused = {pipe, dangling};
    // Only a privileged user may make a device node; the test covers one where it can.
    fs::path const device = folder.path() / "null.md";
    if (::mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0)
        refused.push_back(device);

    for (auto const& target : refused) {
        auto const written = write_file_atomic(target, "x");
        ASSERT_FALSE(written) << target;
        EXPECT_EQ(written.error(), "Not a regular file: " + target.string());
        EXPECT_TRUE(fs::is_symlink(target) || !fs::is_regular_file(target)) << target;
    }
    EXPECT_TRUE(fs::is_fifo(pipe));

    fs::path const real = folder.path() / "real.md";
    write_all(real, "old");
    fs::path const link = folder.path() / "link.md";
    fs::create_symlink(real, link);
    ASSERT_TRUE(write_file_atomic(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_all(real), "new");
}

TEST(AtomicWriter, RemovesItsOwnTemporaryFilesOnceTheyAreAnHourOld) {
    TempFolder folder;
    fs::path const stale = folder.path() / ".vorrel-0123456789ab.tmp";
    fs::path const fresh = folder.path() / ".vorrel-ba9876543210.tmp";
    fs::path const users = folder.path() / ".vorrel-notes.tmp";
    for (auto const& file : {stale, fresh, users})
        write_all(file, "partial");
    timespec const two_hours_ago[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), two_hours_ago, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, users.c_str(), two_hours_ago, 0), 0);

    ASSERT_TRUE(write_file_atomic(folder.path() / "doc.md", "x"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh)) << "a write may still be running";
    EXPECT_TRUE(fs::exists(users)) << "not a name the writer gives";

    EXPECT_TRUE(is_writer_temporary(".vorrel-0123456789ab.tmp"));
    for (auto const* name : {".vorrel-0123456789AB.tmp", ".vorrel-0123456789a.tmp", "vorrel-0123456789ab.tmp",
                             ".vorrel-0123456789ab.tmp.md", ".vorrel-notes.tmp"})
        EXPECT_FALSE(is_writer_temporary(name)) << name;
}

TEST(ReadFile, RefusesADocumentTooLargeForThePageWithoutReadingIt) {
    TempFolder folder;
    fs::path const huge = folder.path() / "huge.md";
    make_sparse(huge, off_t{2} << 30);
    auto const read = read_text_file(huge);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "File is too large to open (more than 64 MiB).");

    make_sparse(huge, static_cast<off_t>(max_document_bytes));
    EXPECT_TRUE(read_file(huge)) << "the bound itself is allowed";
    EXPECT_FALSE(read_file(huge, max_document_bytes - 1));
}

TEST(RemoveFile, TakesRegularFilesAndLinksToThemOrToNothingOnly) {
    TempFolder folder;
    fs::path const file = folder.path() / "a.md";
    write_all(file, "x");
    fs::path const dangling = folder.path() / "dangling.md";
    fs::create_symlink(folder.path() / "gone", dangling);
    fs::path const pipe = folder.path() / "pipe.md";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    fs::path const sub = folder.path() / "sub.md";
    fs::create_directory(sub);

    EXPECT_TRUE(remove_file(file));
    EXPECT_TRUE(remove_file(dangling));
    EXPECT_TRUE(remove_file(folder.path() / "never-there.md"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::is_symlink(dangling));
    EXPECT_EQ(remove_file(pipe).error(), "Not a regular file: " + pipe.string());
    EXPECT_EQ(remove_file(sub).error(), "Is a directory");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_directory(sub));
}

} // namespace vorrel::platform

namespace vorrel::text {

TEST(ShownPath, OneLineEscapedAndShortenedInTheMiddle) {
    EXPECT_EQ(shown_path("/a/b c/ü.md"), "/a/b c/ü.md");
    EXPECT_EQ(shown_path("/a\nb\x1b[31m\tc\r\x7f\xC2\x85\xE2\x80\xA8"),
              "/a\\nb\\x1b[31m\\tc\\r\\x7f\\u0085\\u2028");
    EXPECT_EQ(shown_path("/bad\xFF"), "/bad\xEF\xBF\xBD");

    std::string const huge = "/home/u/" + std::string(10'000'000, 'x') + "\xC3\xBC/session.md";
    std::string const shown = shown_path(huge);
    EXPECT_LE(shown.size(), 240u);
    EXPECT_TRUE(shown.starts_with("/home/u/xxx"));
    EXPECT_TRUE(shown.ends_with("xxx\xC3\xBC/session.md")) << shown;
    EXPECT_NE(shown.find("\xE2\x80\xA6"), std::string::npos);
    EXPECT_TRUE(is_valid_utf8(shown));

    // Cut at character boundaries: a path of two-byte characters stays valid text.
    std::string umlauts;
    for (int i = 0; i < 1000; ++i)
        umlauts += "\xC3\xBC";
    EXPECT_TRUE(is_valid_utf8(shown_path(umlauts)));
    EXPECT_LE(shown_path(umlauts).size(), 240u);
}

TEST(OneLine, AnyErrorTextEndsOnOneBoundedLine) {
    std::string const text = "Could not: " + std::string(50'000, 'a') + "\n" + "tail";
    std::string const line = one_line(text);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_LE(line.size(), 1000u);
    EXPECT_TRUE(line.starts_with("Could not: "));
    EXPECT_TRUE(line.ends_with("a\\ntail"));
    EXPECT_EQ(one_line(line), line) << "applying it twice changes nothing";
}

TEST(FitSlug, CutsToTheLimitWithoutATrailingHyphen) {
    EXPECT_EQ(fit_slug("robot-arm", 100), "robot-arm");
    EXPECT_EQ(fit_slug("robot-arm", 6), "robot");
    EXPECT_EQ(fit_slug("robot-arm", 5), "robot");
    EXPECT_EQ(fit_slug("robot-arm", 0), "");
}

} // namespace vorrel::text
