// The page parses and re-renders the documents this renderer writes. Both sides are held to the same
// checked-in documents under tests/fixtures/sessions: this test to writing them, the page's test to reading
// them. After a deliberate change to the layout, regenerate them with VORREL_WRITE_FIXTURES=1 and review the
// diff.

#include "storage/session_format.hpp"
#include "tests/support/fakes.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorrel::storage {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// CMake compiles sources by absolute path, so the fixtures are found from this file's own place.
fs::path fixture_folder() {
    return fs::path(VORREL_TEST_FIXTURES) / "sessions";
}

std::vector<SessionFieldInput> fields_of(Json const& c) {
    std::vector<SessionFieldInput> out;
    for (auto const& f : c.at("fields"))
        out.push_back({.label = f.at("label"), .value = f.at("value")});
    return out;
}

std::vector<MediaAttachment> media_of(Json const& c) {
    std::vector<MediaAttachment> out;
    for (auto const& m : c.at("media"))
        out.push_back({.file_name = m.at("file_name"),
                       .path = m.at("path"),
                       .category = m.at("category"),
                       .media_type = m.at("media_type"),
                       .display_name = m.at("display_name"),
                       .caption = m.at("caption")});
    return out;
}

} // namespace

TEST(SessionGolden, CheckedInDocumentsAreWhatTheRendererWrites) {
    Json const cases = Json::parse(testing::read_all(fixture_folder() / "cases.json"));
    ASSERT_FALSE(cases.empty());
    bool const write = std::getenv("VORREL_WRITE_FIXTURES") != nullptr;
    for (auto const& c : cases) {
        std::string const name = c.at("name");
        auto const rendered =
            render_session(c.at("title").get<std::string>(), c.at("seconds").get<std::int64_t>(),
                           c.at("session_type").get<std::string>(), fields_of(c), media_of(c));
        EXPECT_EQ(rendered.file_name, c.at("file_name").get<std::string>()) << name;
        fs::path const document = fixture_folder() / (name + ".md");
        if (write)
            testing::write_all(document, rendered.text);
        EXPECT_EQ(testing::read_all(document), rendered.text) << name;
        for (auto const& [section, expected] : c.at("sections").items())
            EXPECT_EQ(read_section(rendered.text, section), expected.get<std::string>())
                << name << ": " << section;
    }
}

} // namespace vorrel::storage
