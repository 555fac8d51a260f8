#include "platform/fs.hpp"
#include "tests/support/fakes.hpp"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

namespace vorrel::platform {

namespace fs = std::filesystem;
using testing::TempFolder;

TEST(AtomicWriter, ReplacesWholeAndLeavesNoTemporaryFiles) {
    TempFolder folder;
    auto const file = folder.path() / "doc.md";
    ASSERT_TRUE(write_file_atomic(file, "first version, long text"));
    ASSERT_TRUE(write_file_atomic(file, "second"));
    EXPECT_EQ(testing::read_all(file), "second");
    int entries = 0;
    for ([[maybe_unused]] auto const& entry : fs::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicWriter, FailsWithTheSystemTextAndKeepsTheOldFile) {
    TempFolder folder;
    auto const missing = write_file_atomic(folder.path() / "no-such-folder" / "doc.md", "x");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), testing::system_text(testing::SystemError::MissingFolder));

    fs::create_directory(folder.path() / "a-folder");
    auto const onto_folder = write_file_atomic(folder.path() / "a-folder", "x");
    ASSERT_FALSE(onto_folder);
    EXPECT_EQ(onto_folder.error(), "Is a directory");
}

TEST(AtomicWriter, HandlesNamesAtTheLengthLimit) {
    TempFolder folder;
    std::string const longest(255, 'a');
    ASSERT_TRUE(write_file_atomic(folder.path() / longest, "x"));
    EXPECT_EQ(*create_file_exclusive(folder.path() / (longest.substr(1) + "b"), "y"), CreateOutcome::Created);
    EXPECT_EQ(write_file_atomic(folder.path() / (longest + "a"), "x").error(),
              testing::system_text(testing::SystemError::NameTooLong));
    EXPECT_EQ(create_file_exclusive(folder.path() / (longest + "b"), "y").error(),
              testing::system_text(testing::SystemError::NameTooLong));
}

TEST(ExclusiveCreate, NeverReplacesAnExistingFile) {
    TempFolder folder;
    auto const file = folder.path() / "s.md";
    EXPECT_EQ(*create_file_exclusive(file, "one"), CreateOutcome::Created);
    EXPECT_EQ(*create_file_exclusive(file, "two"), CreateOutcome::AlreadyExists);
    EXPECT_EQ(testing::read_all(file), "one");
}

TEST(ReadTextFile, RefusesBytesThatAreNotUtf8) {
    TempFolder folder;
    testing::write_all(folder.path() / "bad.md", "ok\xFF");
    auto const text = read_text_file(folder.path() / "bad.md");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "Invalid or incomplete multibyte or wide character");
    auto const folder_read = read_text_file(folder.path());
    ASSERT_FALSE(folder_read);
    EXPECT_EQ(folder_read.error(), "Is a directory");
}

TEST(CanonicalPath, TakesTheDriveLetterFormsOfWindows) {
    if (!testing::is_windows)
        GTEST_SKIP() << "drive letters exist only on Windows";
    TempFolder folder;
    fs::create_directories(folder.path() / "a" / "b");
    auto const base = canonical_path(folder.path());
    ASSERT_TRUE(base) << base.error();
    std::string const text = utf8_of(*base);
    ASSERT_TRUE(text.size() > 3 && text[1] == ':' && text[2] == '\\') << text;
    // A lower-case drive letter, forward slashes and a step back all name the same folder.
    std::string spelled = text;
    spelled[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(spelled[0])));
    std::replace(spelled.begin(), spelled.end(), '\\', '/');
    auto const found = canonical_path(path_from_utf8(spelled + "/a/../a/b/"));
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(utf8_of(*found), text + "\\a\\b");
    EXPECT_FALSE(canonical_path(path_from_utf8(text + "\\a\\missing")));
}

} // namespace vorrel::platform
