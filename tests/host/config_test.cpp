/*
 * Checks the host's configuration helpers as pure functions: the content security policy and where
 * it goes into a page, the types page files are served under, which window labels may perform
 * which shell operation, which addresses resolve to servable asset files, and whether the web
 * engine would read a given switch from its variable or its command line. Most tests are case
 * tables run in a loop that name the failing case in the message.
 */
#include "host/config.hpp"
#include "tests/support/fakes.hpp"
#include "tests/support/traversal_cases.hpp"

#include <gtest/gtest.h>

namespace vorrel::host {

namespace fs = std::filesystem;
using testing::Sandbox;

TEST(SecurityPolicy, HasExactlyItsDirectivesAndGoesFirstInTheHead) {
    EXPECT_EQ(content_security_policy(),
              "default-src 'self'; img-src 'self' asset:; media-src 'self' asset:; "
              "connect-src 'self' asset:");
    // The meta tag goes right after the opening head tag, with a newline and four spaces, so it
    // comes before anything else in the head; a page with no head gives an empty result.
    auto const html = with_security_policy("<html><head><title>x</title></head></html>");
    ASSERT_TRUE(html);
    EXPECT_EQ(*html, "<html><head>\n    <meta http-equiv=\"Content-Security-Policy\" content=\"" +
                         content_security_policy() + "\" /><title>x</title></head></html>");
    EXPECT_FALSE(with_security_policy("<html></html>"));
}

TEST(PageFiles, ScriptsWorkersAndWebAssemblyAreServedUnderTheTypesTheEngineRequires) {
    struct Case {
        std::string_view path;
        std::string_view type;
    };
    // Only .js, .mjs, .wasm, .css and .woff2 get a type, and only the last extension counts, so
    // notes.wasm.txt gets none. A bare ".js" and "/assets/js" get none either, so a dot and a name
    // before it are both needed.
    Case const cases[] = {
        {"/assets/index-abc.js", "text/javascript"},
        {"/assets/pdf.worker.min-abc.mjs", "text/javascript"},
        {"/assets/occt-import-js-abc.wasm", "application/wasm"},
        {"/assets/index-abc.css", "text/css"},
        {"/assets/inter-abc.woff2", "font/woff2"},
        {"/pdfjs/standard_fonts/FoxitSerif.pfb", ""},
        {"/pdfjs/cmaps/Adobe-Japan1-0.bcmap", ""},
        {"/assets/notes.wasm.txt", ""},
        {".js", ""},
        {"/assets/js", ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(page_file_type(c.path), c.type) << c.path;
}

TEST(Permissions, OnlyTheLauncherAndWorkspaceWindowsMayCreateWindows) {
    struct Case {
        std::string label;
        std::string operation;
        bool granted;
    };
    // "main" must match exactly and the "vorrel-" prefix alone is enough, with case counted. No
    // label may use shell:open_url or shell:close_window.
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
    testing::make_traversal_fixture(box);
    fs::path const root = box.root();
    std::string const r = root.string();
    for (auto const& c : testing::traversal_cases(box)) {
        auto const served = asset_file(box.environment, c.address);
        EXPECT_EQ(served.has_value(), c.served) << c.address;
        if (served) {
            // Any served file must lie under the canonical root followed by a slash, so a sibling
            // folder whose name only starts with the root's name does not count.
            EXPECT_EQ(served->string().rfind(fs::canonical(root).string() + "/", 0), 0u) << c.address;
        }
    }

    // An environment with no home serves nothing, even for a path shaped like one under the root.
    testing::FakeEnvironment no_home;
    EXPECT_FALSE(asset_file(no_home, r + "/arm/media/photo.jpg"));
}

TEST(EngineFlags, ASwitchCountsOnlyAsTheEngineReadsIt) {
    struct Case {
        std::optional<std::string_view> variable;
        std::vector<std::string> arguments;
        bool disabled;
    };
    std::vector<Case> const cases = {
        {"--disable-gpu", {"project-vorrel"}, true},
        {"--no-sandbox  -disable-gpu", {"project-vorrel"}, true},
        {"--disable-gpu=1", {"project-vorrel"}, true},
        {"\"--disable-gpu\"", {"project-vorrel"}, true},
        // The flags the end-to-end tests draw WebGL with: the compositor is off, the graphics processor is
        // not.
        {"--disable-gpu-compositing --ignore-gpu-blocklist", {"project-vorrel"}, false},
        {"--disable-gpu-rasterization", {"project-vorrel"}, false},
        {"disable-gpu", {"project-vorrel"}, false},
        {"\"--js-flags=--disable-gpu x\"", {"project-vorrel"}, false},
        {"-- --disable-gpu", {"project-vorrel"}, false},
        {"", {"project-vorrel"}, false},
        // Without the variable the engine reads the arguments after --webEngineArgs, and only those.
        {std::nullopt, {"project-vorrel", "--webEngineArgs", "--disable-gpu"}, true},
        {std::nullopt, {"project-vorrel", "--disable-gpu"}, false},
        {std::nullopt, {"project-vorrel"}, false},
        // The variable, when set, replaces the arguments.
        {"--enable-logging", {"project-vorrel", "--webEngineArgs", "--disable-gpu"}, false},
    };
    for (auto const& c : cases) {
        // argv holds char pointers into a copy of the arguments, because the engine flags take
        // mutable C strings, the way main receives them.
        std::vector<char*> argv;
        std::vector<std::string> storage = c.arguments;
        for (auto& argument : storage)
            argv.push_back(argument.data());
        // The message names the case by its variable, or by the last argument when there is no
        // variable.
        EXPECT_EQ(has_engine_switch(engine_flags(c.variable, argv), "disable-gpu"), c.disabled)
            << (c.variable ? *c.variable : "(no variable)") << " / " << c.arguments.back();
    }
    // What keeps the windows' OpenGL where the engine would refuse a software one.
    std::vector<std::string> const webgl = {"--disable-gpu-compositing", "--ignore-gpu-blocklist"};
    // Switches match by their whole name, so "gpu-blocklist" is not found inside
    // "ignore-gpu-blocklist".
    EXPECT_TRUE(has_engine_switch(webgl, "ignore-gpu-blocklist"));
    EXPECT_FALSE(has_engine_switch(webgl, "gpu-blocklist"));
}

} // namespace vorrel::host
