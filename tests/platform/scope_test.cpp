#include "platform/scope.hpp"
#include "tests/support/traversal_cases.hpp"

#include <gtest/gtest.h>

namespace vorrel::platform {

namespace fs = std::filesystem;
using testing::Place;

TEST(Scope, TheTraversalTableResolvesAsTheSystemDoes) {
    VORREL_SKIP_WITHOUT_LINKS();
    testing::Sandbox box;
    testing::make_traversal_fixture(box);
    auto const real_root = fs::canonical(box.root());
    for (auto const& c : testing::traversal_cases(box)) {
        auto const inside = real_path_inside(box.root(), c.path(), Missing::JudgeByParent);
        EXPECT_EQ(inside.has_value(), c.followed == Place::Inside) << c.address;
        if (inside) {
            EXPECT_TRUE(inside->native().starts_with((real_root / "").native())) << c.address;
        }
        // Only what exists is judged without a parent's help.
        auto const existing = real_path_inside(box.root(), c.path(), Missing::Refuse);
        if (existing) {
            EXPECT_TRUE(fs::exists(*existing)) << c.address;
        }
    }
}

TEST(Scope, APathNotThereYetIsJudgedByItsNearestExistingParent) {
    VORREL_SKIP_WITHOUT_LINKS();
    testing::Sandbox box;
    fs::path const root = box.root();
    fs::create_directories(root / "arm");
    fs::create_symlink(box.home.path(), root / "arm" / "out");
    fs::create_symlink(root / "arm" / "gone", root / "arm" / "dangling");
    auto const real_root = fs::canonical(root);

    struct Case {
        fs::path path;
        std::optional<fs::path> real;
    };
    std::vector<Case> const cases = {
        {root / "arm" / "new" / "deeper" / "file.md", real_root / "arm" / "new" / "deeper" / "file.md"},
        {root / "new-vorrel", real_root / "new-vorrel"},
        {root / "arm" / "./new", real_root / "arm" / "new"},
        {root / "arm" / "new" / ".." / ".." / ".." / "escape", std::nullopt},
        {root / "arm" / "out" / "new-file", std::nullopt},
        // A link to nowhere in the last place stands for itself; further down it cannot be judged.
        {root / "arm" / "dangling", real_root / "arm" / "dangling"},
        {root / "arm" / "dangling" / "file", std::nullopt},
    };
    for (auto const& c : cases)
        EXPECT_EQ(real_path_inside(root, c.path, Missing::JudgeByParent), c.real) << c.path;

    // Before the first vorrel the root itself is missing; a vorrel about to be made still lies inside it.
    testing::Sandbox fresh;
    EXPECT_TRUE(real_path_inside(fresh.root(), fresh.root() / "arm", Missing::JudgeByParent));
    EXPECT_FALSE(real_path_inside(fresh.root(), fresh.root() / "arm", Missing::Refuse));
}

TEST(Scope, LiesInsideComparesWholeFolderNames) {
    EXPECT_TRUE(lies_inside("/h/Vorrels", "/h/Vorrels/a"));
    EXPECT_FALSE(lies_inside("/h/Vorrels", "/h/Vorrels"));
    EXPECT_FALSE(lies_inside("/h/Vorrels", "/h/VorrelsEvil/a"));
    EXPECT_FALSE(lies_inside("/h/Vorrels", "/h"));
    EXPECT_FALSE(lies_inside("/h/Vorrels", "/x/Vorrels/a"));
}

} // namespace vorrel::platform
