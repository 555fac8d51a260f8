#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::storage {

// Finds API keys, tokens, private keys and passwords in a text in one pass, by hand-written matchers: each
// rule is a fixed prefix, a set of characters and a length, so a text of many megabytes is read once at
// about the speed of copying it, with no regular-expression engine.

// One match: the bytes of the secret (for a password in a web address, only the password) and its rule.
struct SecretMatch {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string_view rule;
    // A "name = long random value" assignment: listed for the user, never replaced, since ids, hashes and
    // shortcuts look the same.
    bool warning_only = false;
};

// Every match in `text`, in order and never overlapping.
std::vector<SecretMatch> find_secrets(std::string_view text);

// The text with each match that is not a warning replaced by "[REDACTED:" + rule + "]".
std::string redact_secrets(std::string_view text, std::vector<SecretMatch> const& matches);

// Whether any match would be replaced.
bool any_redactable(std::vector<SecretMatch> const& matches);

} // namespace vorrel::storage
