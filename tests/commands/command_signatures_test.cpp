#include "commands/command_signatures.hpp"
#include "commands/command_table.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vorrel::commands {

namespace {

Json placeholder(ArgumentType type) {
    return type == ArgumentType::Array ? Json::array() : Json("");
}

} // namespace

TEST(CommandSignatures, CoverExactlyTheTable) {
    std::set<std::string> declared;
    for (auto const& signature : command_signatures())
        EXPECT_TRUE(declared.insert(std::string(signature.name)).second) << signature.name;
    auto const names = command_table().names();
    EXPECT_EQ(declared, std::set<std::string>(names.begin(), names.end()));
}

// Leaving out any one declared key must fail on that key: so every declared key is read, in the declared
// order, before the command does anything.
TEST(CommandSignatures, EachDeclaredKeyIsReadBeforeTheCommandRuns) {
    testing::Sandbox box;
    for (auto const& signature : command_signatures()) {
        for (std::size_t left_out = 0; left_out < signature.arguments.size(); ++left_out) {
            Json arguments = Json::object();
            for (std::size_t i = 0; i < signature.arguments.size(); ++i)
                if (i != left_out)
                    arguments[std::string(signature.arguments[i].key)] =
                        placeholder(signature.arguments[i].type);
            auto const key = std::string(signature.arguments[left_out].key);
            auto const answer = command_table().call(box.services, signature.name, arguments.dump());
            ASSERT_TRUE(answer.has_value()) << signature.name;
            ASSERT_FALSE(answer->has_value()) << signature.name << " ran without " << key;
            EXPECT_EQ(answer->error(),
                      invalid_argument_text(signature.name, key, "missing required key " + key));
        }
    }
}

TEST(CommandSignatures, AReadOfAnUndeclaredKeyIsRefused) {
    Json const object = {{"path", "/x"}, {"other", "y"}};
    auto const* signature = find_signature("list_sessions");
    ASSERT_NE(signature, nullptr);
    Arguments const arguments(object, "list_sessions", signature);
    EXPECT_TRUE(arguments.text("path").has_value());
    auto const other = arguments.text("other");
    ASSERT_FALSE(other.has_value());
    EXPECT_EQ(other.error(),
              invalid_argument_text("list_sessions", "other", "the command does not declare this key"));
}

} // namespace vorrel::commands
