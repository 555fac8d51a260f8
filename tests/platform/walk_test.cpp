#include "platform/fs.hpp"
#include "platform/walk.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorrel::platform {

// Listed paths must be the ones the rest of the core builds with std::filesystem, or a file would show under
// two spellings; the folders include the separator and drive forms each system treats specially.
TEST(JoinedPath, JoinsAsTheFilesystemPathDoes) {
    for (std::string const folder :
         {"", "a", "a/", "/", "/tmp/x", "a\\", "C:", "C:\\", "C:\\Users\\x", "C:/Users/x/", "Über"}) {
        for (std::string const name : {"b", "b.png", "Ä b"}) {
            std::string const expected = utf8_of(path_from_utf8(folder) / path_from_utf8(name));
            EXPECT_EQ(joined_path(folder, name), expected)
                << "folder \"" << folder << "\", name \"" << name << '"';
        }
    }
}

} // namespace vorrel::platform
