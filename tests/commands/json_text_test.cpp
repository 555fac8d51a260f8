#include "commands/command_table.hpp"
#include "commands/json_text.hpp"
#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorrel::commands {
namespace {

// The encoder's own output is the reference: answers written straight into text must not differ from it.
std::string reference(std::string const& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(JsonText, StringsMatchTheEncoderWhereverAByteNeedsCare) {
    // Every kind of byte that stops a plain run, at every offset of texts long enough to take every path
    // of the scan (sixteen at a time, a final overlapping load, eight at a time, one at a time).
    std::string const stops[] = {"\"", "\\", "\n", std::string(1, '\0'), "\x1f", "\x7f", "\xC3\xBC", "\xFF"};
    for (std::size_t length : {1, 7, 8, 15, 16, 17, 31, 32, 33, 40}) {
        for (std::size_t at = 0; at < length; ++at) {
            for (auto const& stop : stops) {
                std::string const text = std::string(at, 'a') + stop + std::string(length - at - 1, 'b');
                std::string written;
                append_json_string(written, text);
                EXPECT_EQ(written, reference(text)) << "length " << length << ", at " << at;
            }
        }
    }
    std::string written;
    append_json_string(written, "");
    EXPECT_EQ(written, "\"\"");
}

TEST(JsonText, PlainRunStopsAtTheFirstByteThatNeedsCare) {
    for (std::size_t length : {0, 5, 16, 23, 48}) {
        std::string const plain(length, 'x');
        EXPECT_EQ(text::json_plain_run(plain, 0), length);
        EXPECT_EQ(text::json_plain_run(plain + "\"" + plain, 0), length);
        EXPECT_EQ(text::json_plain_run(plain + "\x80" + plain, 0), length);
        // Counted from where it starts, not from the front of the text.
        EXPECT_EQ(text::json_plain_run("\\" + plain + "\n", 1), length);
    }
}

} // namespace
} // namespace vorrel::commands
