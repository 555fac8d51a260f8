#include "platform/witness.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace vorrel::platform {

// The mark an index keeps must read back as the witness gave it on every system, and nothing else may pass
// for one.
TEST(Witness, MarksReadBackAsWritten) {
    for (ChangeMark const mark : {ChangeMark{0, 0}, ChangeMark{0xffffffffffffffff, 1}, ChangeMark{42, 7}})
        EXPECT_EQ(mark_from_text(mark_text(mark)), mark);
    for (std::string_view const text :
         {"", ":", "1:", ":1", "x:1", "1:2:3", "1: 2", "-1:2", "10000000000000000:1"})
        EXPECT_EQ(mark_from_text(text), std::nullopt) << text;
}

} // namespace vorrel::platform
