#include "storage/context_pack.hpp"
#include "storage/media_metadata.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

namespace vorrel::storage {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;
using testing::write_all;

namespace {

constexpr std::string_view aws_key = "AKIAIOSFODNN7EXAMPLE";
constexpr std::string_view github_token = "ghp_aB3dE5aB3dE5aB3dE5aB3dE5aB3dE5aB3dE5";
constexpr std::string_view url_password = "s3cr3t-pw";
constexpr std::string_view key_body = "MIIEowIBAAKCAQEA0Z3VS5JJcds3xfn/ygWyF8PbnGy0AHB7MhgHcTz6";
constexpr std::string_view generic_value = "3f9a7c2e1b8d4f6a0c5e9b7d";

// A vorrel with a secret in each part of its pack: the direction, the action board, a session's notes and
// title, a media caption, and a generic assignment that is only a warning.
struct SecretsFixture {
    Sandbox box;
    fs::path vorrel;
    fs::path session;

    SecretsFixture() {
        vorrel = fs::path(create_vorrel(box.environment, "Arm", "Robotics")->path);
        ProjectDirection direction{.goal = "Ship the arm; CI uses " + std::string(github_token),
                                   .next_action = "### Active\n- [ ] rotate " + std::string(aws_key)};
        EXPECT_TRUE(save_start_here(vorrel, direction));
        box.clock.seconds = 1700000100;
        NewSession older{.title = "Calibration", .session_type = "Test / Debug"};
        older.fields = {{"Rough Notes", "Measured the shoulder servo torque and noted the stall current.\n"
                                        "api_key = " +
                                            std::string(generic_value)}};
        EXPECT_TRUE(create_session(box.clock, vorrel, older));
        box.clock.seconds = 1700000200;
        NewSession newer{.title = "Deploy key " + std::string(aws_key), .session_type = "Test / Debug"};
        newer.fields = {{"Rough Notes", "Pasted the deploy key by mistake while wiring the controller:\n"
                                        "-----BEGIN RSA PRIVATE KEY-----\n" +
                                            std::string(key_body) + "\n-----END RSA PRIVATE KEY-----"}};
        session = fs::path(*create_session(box.clock, vorrel, newer));
        fs::path const photo = vorrel / "media" / "photos" / "1700000000" / "wiring.png";
        write_all(photo, "png");
        EXPECT_TRUE(write_media_metadata(photo, {.display_name = "Wiring",
                                                 .caption = "mirror at https://walker:" +
                                                            std::string(url_password) + "@git.example.com"}));
    }
};

std::vector<std::string> described(std::vector<PackFinding> const& findings) {
    std::vector<std::string> out;
    for (auto const& f : findings)
        out.push_back(f.where + " | " + f.rule + (f.redacted ? " | redacted" : " | kept"));
    return out;
}

TEST(ContextPackSecrets, RedactsEachSecretWhereItSitsAndNamesThePart) {
    SecretsFixture f;
    std::string const session_before = read_all(f.session);
    auto const written = write_context_pack(f.box.clock, f.vorrel, std::nullopt, true);
    ASSERT_TRUE(written) << written.error();
    std::string const pack = read_all(written->path);
    for (auto const secret : {aws_key, github_token, url_password, key_body})
        EXPECT_EQ(pack.find(secret), std::string::npos) << secret;
    EXPECT_NE(pack.find("### Session: Deploy key [REDACTED:aws-access-key-id]\n"), std::string::npos);
    EXPECT_NE(pack.find("mistake while wiring the controller:\n- Rough Notes: [REDACTED:private-key]\n"),
              std::string::npos);
    EXPECT_NE(pack.find("https://walker:[REDACTED:url-password]@git.example.com"), std::string::npos);
    // The warning is listed, never replaced.
    EXPECT_NE(pack.find("api_key = " + std::string(generic_value)), std::string::npos);

    std::vector<std::string> const expected = {
        "Direction | github-token | redacted", // the goal is written twice
        "Direction | github-token | redacted",
        "Action board | aws-access-key-id | redacted",
        "Wiring | url-password | redacted",
        "Deploy key [REDACTED:aws-access-key-id] | aws-access-key-id | redacted",
        "Deploy key [REDACTED:aws-access-key-id] | private-key | redacted",
        "Calibration | generic-secret | kept",
    };
    EXPECT_EQ(described(written->findings), expected);
    EXPECT_EQ(written->tokens, (pack.size() + 3) / 4);
    // Only the pack changes: the session document still holds what the user wrote.
    EXPECT_EQ(read_all(f.session), session_before);
}

TEST(ContextPackSecrets, WithoutRedactionTheSecretsStayAndNoFindingRepeatsOne) {
    SecretsFixture f;
    auto const pack = render_context_pack(f.box.clock, f.vorrel, std::nullopt, false);
    ASSERT_TRUE(pack) << pack.error();
    EXPECT_NE(pack->text.find(std::string(aws_key)), std::string::npos);
    EXPECT_NE(pack->text.find(std::string(key_body)), std::string::npos);
    ASSERT_EQ(pack->findings.size(), 7u);
    for (auto const& finding : pack->findings) {
        EXPECT_FALSE(finding.redacted) << finding.where;
        EXPECT_EQ(finding.where.find(aws_key), std::string::npos) << finding.where;
    }
    EXPECT_EQ(pack->findings[4].where, "Deploy key [REDACTED:aws-access-key-id]");
}

TEST(ContextPackSecrets, ABudgetHoldsWithTheReplacementsCounted) {
    SecretsFixture f;
    // Short passwords, each replaced by a longer mark: redaction makes this session larger.
    std::string mirrors;
    for (int i = 0; i < 60; ++i)
        mirrors += "mirror " + std::to_string(i) + " at https://u:p@h.io/x\n";
    f.box.clock.seconds = 1700000300;
    ASSERT_TRUE(create_session(
        f.box.clock, f.vorrel,
        {.title = "Mirrors", .session_type = "Test / Debug", .fields = {{"Rough Notes", mirrors}}}));
    auto const whole = render_context_pack(f.box.clock, f.vorrel, std::nullopt, true);
    ASSERT_TRUE(whole);
    // Every budget from "only the head fits" to "everything fits" stays within itself once redacted.
    std::size_t fitted = 0;
    for (std::uint64_t budget = whole->tokens - 1200; budget <= whole->tokens + 50; budget += 5) {
        auto const pack = render_context_pack(f.box.clock, f.vorrel, budget, true);
        ASSERT_TRUE(pack) << pack.error();
        EXPECT_EQ(pack->text.find(std::string(aws_key)), std::string::npos);
        if (pack->text.find("metadata and direction alone are over") != std::string::npos)
            continue;
        EXPECT_LE(pack->tokens, budget);
        ++fitted;
    }
    EXPECT_GT(fitted, 100u);
}

} // namespace

} // namespace vorrel::storage
