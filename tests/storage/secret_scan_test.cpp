#include "storage/secret_scan.hpp"

#include <gtest/gtest.h>

namespace vorrel::storage {

namespace {

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Fake tokens of the real shapes: prefix, character set and length as the services issue them.
std::string const base62_36 = repeat("aB3dE5", 6);
std::string const jwt = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIiwibmFtZSI6IkpvaG4ifQ."
                        "SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c";
std::string const private_key = "-----BEGIN RSA PRIVATE KEY-----\n"
                                "- Rough Notes: MIIEowIBAAKCAQEA0Z3VS5JJcds3xfn/ygWyF8PbnGy0AHB7MhgHcTz6\n"
                                "- Rough Notes: sXrcJBmGq1Lf4GDt9XvzYF3NCS5J6Yq4oP7rSeNdXgNnqGK8N0kUpb2a\n"
                                "- Rough Notes: -----END RSA PRIVATE KEY-----";

struct Case {
    std::string text;
    std::string rule;   // empty: nothing may be found
    std::string secret; // the bytes found
    bool warning = false;
};

TEST(SecretScan, FindsEachRuleAndNotItsNearMisses) {
    Case const cases[] = {
        // AWS access key ids: four known prefixes, sixteen capitals and digits.
        {"key id AKIAIOSFODNN7EXAMPLE here", "aws-access-key-id", "AKIAIOSFODNN7EXAMPLE"},
        {"ASIAY34FZKBOKMUTVV7A", "aws-access-key-id", "ASIAY34FZKBOKMUTVV7A"},
        {"AKIAIOSFODNN7EXAMPL", "", ""},   // one short
        {"AKIAIOSFODNN7EXAMPLE1", "", ""}, // one long
        {"AKIAiosfodnn7example", "", ""},  // lower case
        {"XAKIAIOSFODNN7EXAMPLE", "", ""}, // inside a longer word
        // AWS secret keys: forty of base64 under a name that says so.
        {"aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "aws-secret-access-key",
         "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"},
        {"AWS_SECRET_ACCESS_KEY: \"wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY\"", "aws-secret-access-key",
         "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"},
        // Forty characters under another name are only a warning.
        {"session_token = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "generic-secret",
         "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", true},
        // GitHub: classic tokens and fine-grained ones.
        {"push with ghp_" + base62_36 + ".", "github-token", "ghp_" + base62_36},
        {"gho_" + base62_36, "github-token", "gho_" + base62_36},
        {"github_pat_11ABCDEFG0" + repeat("aB3_", 20), "github-token",
         "github_pat_11ABCDEFG0" + repeat("aB3_", 20)},
        {"ghp_" + base62_36.substr(1), "", ""},
        {"ghx_" + base62_36, "", ""},
        {"github_pat_short", "", ""},
        // GitLab.
        {"glpat-xYz12AbCdEfGhIjKlMnO", "gitlab-token", "glpat-xYz12AbCdEfGhIjKlMnO"},
        {"glpat-xYz12", "", ""},
        // Slack.
        {"xoxb-123456789012-1234567890123-AbCdEfGhIjKlMnOpQrStUvWx", "slack-token",
         "xoxb-123456789012-1234567890123-AbCdEfGhIjKlMnOpQrStUvWx"},
        {"xoxb-1234", "", ""},
        {"xoxz-123456789012-1234567890123-AbCdEfGhIjKl", "", ""},
        // Stripe: secret and restricted keys; publishable ones are meant to be public.
        {"sk_live_" + repeat("4eC39HqLyjWDarjtT1zdp7dc", 1), "stripe-key",
         "sk_live_4eC39HqLyjWDarjtT1zdp7dc"},
        {"rk_test_4eC39HqLyjWDarjtT1zdp7dc", "stripe-key", "rk_test_4eC39HqLyjWDarjtT1zdp7dc"},
        {"pk_live_4eC39HqLyjWDarjtT1zdp7dc", "", ""},
        {"sk_live_4eC39Hq", "", ""},
        // OpenAI and Anthropic.
        {"sk-proj-" + repeat("Ab3_Xy9-", 8), "openai-key", "sk-proj-" + repeat("Ab3_Xy9-", 8)},
        {"sk-" + repeat("T3BlbkFJ", 6), "openai-key", "sk-" + repeat("T3BlbkFJ", 6)},
        {"sk-ant-api03-" + repeat("Ab3_Xy9-", 12) + "AA", "anthropic-key",
         "sk-ant-api03-" + repeat("Ab3_Xy9-", 12) + "AA"},
        {"pip install scikit-learn sk-learn", "", ""},
        {"sk-ant-api03-short", "", ""},
        // Google API keys: "AIza" and thirty-five more.
        {"key=AIzaSyD-9tSrke72PouQMnMX-a7eZSW0jkFMBWY", "google-api-key",
         "AIzaSyD-9tSrke72PouQMnMX-a7eZSW0jkFMBWY"},
        {"AIzaSyD-9tSrke72PouQMnMX-a7eZSW0jkFMBW", "", ""},
        // npm, PyPI, Hugging Face.
        {"npm_" + base62_36, "npm-token", "npm_" + base62_36},
        {"npm_install", "", ""},
        {"pypi-AgEIcHlwaS5vcmc" + repeat("CJDUzNzQ4-_", 6), "pypi-token",
         "pypi-AgEIcHlwaS5vcmc" + repeat("CJDUzNzQ4-_", 6)},
        {"pypi-AgEIcHlwaS5vcmcCJDUz", "", ""},
        {"hf_" + repeat("AbCdEfGhIjKlMnOpQ", 2), "huggingface-token", "hf_" + repeat("AbCdEfGhIjKlMnOpQ", 2)},
        {"hf_hub_download", "", ""},
        // SendGrid and Twilio.
        {"SG." + repeat("aB3dE5fG7hI9jK1lM3nO5p", 1) + "." + repeat("Qr5sT7uV9wX", 3) + "Y1zA2bC3dE",
         "sendgrid-key", "SG.aB3dE5fG7hI9jK1lM3nO5p." + repeat("Qr5sT7uV9wX", 3) + "Y1zA2bC3dE"},
        {"SG.short.key", "", ""},
        {"SK" + repeat("0123456789abcdef", 2), "twilio-api-key", "SK" + repeat("0123456789abcdef", 2)},
        {"SK" + repeat("0123456789ABCDEF", 2), "", ""},
        // Private key blocks, whole, also with a note's prefix on every line.
        {"before\n" + private_key + "\nafter", "private-key", private_key},
        {"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ\n", "private-key",
         "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ"},
        {"-----BEGIN PUBLIC KEY-----\nMIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA\n-----END PUBLIC KEY-----",
         "", ""},
        {"-----BEGIN CERTIFICATE-----", "", ""},
        // JSON Web Tokens.
        {"Authorization: Bearer " + jwt, "jwt", jwt},
        {"eyJhbGciOiJIUzI1NiJ9 alone", "", ""},
        {"eyJhbGciOiJIUzI1NiJ9.notjson.sig", "", ""},
        // Passwords in web addresses: only the password.
        {"clone https://walker:s3cr3t-pw@git.example.com/arm.git", "url-password", "s3cr3t-pw"},
        {"postgres://app:p%40ss@db:5432/x", "url-password", "p%40ss"},
        {"https://walker@git.example.com/arm.git", "", ""},
        {"http://localhost:8080/x@y", "", ""},
        {"git@github.com:walker/arm.git", "", ""},
        // The generic rule: a warning for long random values under a secret's name, never for short ones.
        {"api_key = 3f9a7c2e1b8d4f6a0c5e9b7d", "generic-secret", "3f9a7c2e1b8d4f6a0c5e9b7d", true},
        {"\"client_secret\": \"Zq81xLp0Wm5sKt2Ya9Bn\"", "generic-secret", "Zq81xLp0Wm5sKt2Ya9Bn", true},
        {"password: hunter2", "", ""},
        {"the key = the_shortcut_for_rebuilding_all", "", ""}, // no digit: words, not a random value
        {"monkey wrench token", "", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto const found = find_secrets(c.text);
        if (c.rule.empty()) {
            EXPECT_TRUE(found.empty()) << found[0].rule;
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].rule, c.rule);
        EXPECT_EQ(c.text.substr(found[0].offset, found[0].length), c.secret);
        EXPECT_EQ(found[0].warning_only, c.warning);
    }
}

TEST(SecretScan, RedactsInPlaceAndKeepsWarnings) {
    std::string const text = "id AKIAIOSFODNN7EXAMPLE, api_key = 3f9a7c2e1b8d4f6a0c5e9b7d, "
                             "https://walker:s3cr3t-pw@git.example.com and ghp_" +
                             base62_36 + "\n";
    auto const found = find_secrets(text);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_TRUE(any_redactable(found));
    EXPECT_EQ(redact_secrets(text, found),
              "id [REDACTED:aws-access-key-id], api_key = 3f9a7c2e1b8d4f6a0c5e9b7d, "
              "https://walker:[REDACTED:url-password]@git.example.com and [REDACTED:github-token]\n");

    std::string const clean = "A pack with paths /home/walker/x.md, a-hyphenated-word and sk-learn.\n";
    EXPECT_TRUE(find_secrets(clean).empty());
    EXPECT_EQ(redact_secrets(clean, {}), clean);
}

} // namespace

} // namespace vorrel::storage
