#include "host/config.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

namespace vorrel::host {

namespace fs = std::filesystem;
using testing::Sandbox;
using testing::write_all;

TEST(SecurityPolicy, HasExactlyThreeDirectivesAndGoesFirstInTheHead) {
    EXPECT_EQ(content_security_policy(), "default-src 'self'; img-src 'self' asset:; media-src 'self' asset:");
    auto const html = with_security_policy("<html><head><title>x</title></head></html>");
    ASSERT_TRUE(html);
    EXPECT_EQ(*html, "<html><head>\n    <meta http-equiv=\"Content-Security-Policy\" content=\"" +
                         content_security_policy() + "\" /><title>x</title></head></html>");
    EXPECT_FALSE(with_security_policy("<html></html>"));
}

TEST(Permissions, OnlyTheLauncherAndWorkspaceWindowsMayCreateWindows) {
    struct Case {
        std::string label;
        std::string operation;
        bool granted;
    };
    std::vector<Case> const cases = {
        {"main", "shell:create_window", true},
        {"vorrel-robot-arm-1700000000000", "shell:create_window", true},
        {"vorrel-", "shell:create_window", true},
        {"Main", "shell:create_window", false},
        {"other", "shell:create_window", false},
        {"xvorrel-a", "shell:create_window", false},
        {"", "shell:create_window", false},
        {"main", "shell:open_url", false},
        {"vorrel-a-1", "shell:open_url", false},
        {"main", "shell:close_window", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(is_granted(c.label, c.operation), c.granted) << c.label << " " << c.operation;
}

TEST(AssetScope, ServesOnlyRegularFilesInsideTheCanonicalRoot) {
    Sandbox box;
    fs::path const root = box.root();
    write_all(root / "arm" / "media" / "photo.jpg", "jpeg");
    write_all(root / "arm" / "media" / "name with space#?.png", "png");
    write_all(root / "arm" / "media" / "ünï.png", "png");
    write_all(box.home.path() / "secret.txt", "secret");
    write_all(box.home.path() / "Projects" / "VorrelsEvil" / "x.jpg", "sibling");
    write_all(box.home.path() / "Projects" / "Vorrels-old" / "x.jpg", "sibling");
    fs::create_symlink(box.home.path() / "secret.txt", root / "arm" / "media" / "link-out.jpg");
    fs::create_symlink(box.home.path(), root / "arm" / "home-link");
    fs::create_symlink(root / "arm" / "media" / "photo.jpg", box.home.path() / "link-in.jpg");
    fs::create_symlink(root / "arm" / "media" / "photo.jpg", root / "arm" / "inner-link.jpg");

    std::string const r = root.string();
    std::string const h = box.home.path().string();
    struct Case {
        std::string encoded_path;
        bool served;
    };
    std::vector<Case> const cases = {
        {r + "/arm/media/photo.jpg", true},
        {r + "/arm/media/name%20with%20space%23%3F.png", true},
        {r + "/arm/media/%C3%BCn%C3%AF.png", true},
        {r + "/arm/inner-link.jpg", true},
        {h + "/link-in.jpg", true}, // a link into the root resolves to a file inside it
        {r + "/arm/../arm/media/photo.jpg", true},
        {h + "/secret.txt", false},
        {r + "/../../secret.txt", false},
        {r + "/arm/media/../../../../secret.txt", false},
        {r + "/%2e%2e/%2e%2e/secret.txt", false},
        {r + "/%2E%2E/%2E%2E/secret.txt", false},
        {r + "/..%2f..%2fsecret.txt", false},
        {r + "/..%2F..%2Fsecret.txt", false},
        {r + "%2f..%2f..%2fsecret.txt", false},
        {r + "/%252e%252e/%252e%252e/secret.txt", false},
        {r + "/arm/media/link-out.jpg", false},
        {r + "/arm/home-link/secret.txt", false},
        {h + "/Projects/VorrelsEvil/x.jpg", false},
        {h + "/Projects/Vorrels-old/x.jpg", false},
        {r + "Evil/x.jpg", false},
        {r, false},
        {r + "/", false},
        {r + "/arm", false},
        {r + "/arm/media", false},
        {r + "/arm/media/missing.jpg", false},
        {"/etc/passwd", false},
        {"/etc/../etc/passwd", false},
        {"etc/passwd", false},
        {"", false},
        {"arm/media/photo.jpg", false},
        {r + "/arm/media/photo.jpg%00.txt", false},
        {r + "/arm/media/photo.jpg%00", false},
        {"%2fetc%2fpasswd", false},
        {"/proc/self/root" + r + "/../../secret.txt", false},
        {"/proc/self/environ", false},
        {"/dev/zero", false},
        {r + "/arm/media/photo.jpg/", false},
        {r + "/arm/media/photo.jpg/..", false},
    };
    for (auto const& c : cases) {
        auto const served = asset_file(box.environment, c.encoded_path);
        EXPECT_EQ(served.has_value(), c.served) << c.encoded_path;
        if (served) {
            EXPECT_EQ(served->string().rfind(fs::canonical(root).string() + "/", 0), 0u) << c.encoded_path;
        }
    }

    testing::FakeEnvironment no_home;
    EXPECT_FALSE(asset_file(no_home, r + "/arm/media/photo.jpg"));
}

} // namespace vorrel::host
