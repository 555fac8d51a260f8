#include "storage/context_pack.hpp"
#include "tests/support/fakes.hpp"

#include <gtest/gtest.h>

namespace vorrel::storage {

namespace fs = std::filesystem;
using testing::read_all;
using testing::Sandbox;
using testing::write_all;

namespace {

std::size_t count_of(std::string const& text, std::string_view piece) {
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// The line under the pack's title.
std::string left_out_line(std::string const& pack) {
    auto const start = pack.find("\n\n") + 2;
    return pack.substr(start, pack.find('\n', start) - start);
}

// A vorrel with six meaningful sessions of about 1,200 bytes each (the newest is "Session 6"), two
// low-signal ones and three media files.
struct PackFixture {
    Sandbox box;
    fs::path vorrel;

    PackFixture() {
        vorrel = fs::path(create_vorrel(box.environment, "Arm", "Robotics")->path);
        std::string notes;
        for (int i = 0; i < 20; ++i)
            notes += "Measured the shoulder servo torque under load and noted the stall current at step " +
                     std::to_string(i) + ".\n";
        for (int i = 1; i <= 8; ++i) {
            box.clock.seconds = 1700000000 + i * 100;
            bool const low = i == 2 || i == 5;
            NewSession session{.title = "Session " + std::to_string(i), .session_type = "Test / Debug"};
            session.fields = {{"Rough Notes", low ? "asd" : notes}};
            EXPECT_TRUE(create_session(box.clock, vorrel, session));
        }
        for (auto const name : {"a.png", "b.png", "c.png"})
            write_all(vorrel / "media" / "photos" / "1700000000" / name, "png");
    }

    PackText pack(std::optional<std::uint64_t> max_tokens) {
        auto const pack = render_context_pack(box.clock, vorrel, max_tokens);
        EXPECT_TRUE(pack) << pack.error();
        return pack ? *pack : PackText{};
    }
};

TEST(ContextPackBudget, WithoutABudgetItIsThePackGenerateWrites) {
    PackFixture f;
    auto const written = generate_context_pack(f.box.clock, f.vorrel);
    ASSERT_TRUE(written) << written.error();
    auto const pack = f.pack(std::nullopt);
    EXPECT_EQ(pack.text, read_all(*written));
    EXPECT_EQ(pack.tokens, (pack.text.size() + 3) / 4);
}

TEST(ContextPackBudget, KeepsTheHeadThenTheNewestSessionsThenTheMediaList) {
    PackFixture f;
    std::size_t const whole = f.pack(std::nullopt).tokens;
    struct Case {
        std::uint64_t max_tokens;
        std::size_t sessions_kept;
        bool media_listed;
        std::string_view line;
    };
    Case const cases[] = {
        // The head alone is over a tiny budget and is kept all the same.
        {10, 0, false,
         "_6 older sessions, 2 low-signal sessions and the media file list left out to fit 10 tokens "
         "(estimated). The vorrel's metadata and direction alone are over that budget; they are always "
         "kept._"},
        {1200, 1, true,
         "_5 older sessions and 2 low-signal sessions left out to fit 1,200 tokens (estimated)._"},
        {2000, 2, true,
         "_4 older sessions and 2 low-signal sessions left out to fit 2,000 tokens (estimated)._"},
        {whole + 200, 6, true, "_2 low-signal sessions left out to fit "},
        {1'000'000'000'000, 6, true,
         "_2 low-signal sessions left out to fit 1,000,000,000,000 tokens (estimated)._"},
    };
    for (auto const& c : cases) {
        auto const pack = f.pack(c.max_tokens);
        SCOPED_TRACE(c.max_tokens);
        std::string const line = left_out_line(pack.text);
        if (c.max_tokens == whole + 200) {
            EXPECT_TRUE(line.starts_with(c.line)) << line;
        } else {
            EXPECT_EQ(line, c.line);
        }
        EXPECT_EQ(count_of(pack.text, "### Session: "), c.sessions_kept);
        // Newest first: the sessions kept are the newest meaningful ones.
        if (c.sessions_kept > 0) {
            EXPECT_NE(pack.text.find("### Session: Session 8"), std::string::npos);
        }
        EXPECT_EQ(pack.text.find("### Session: Session 5"), std::string::npos);
        EXPECT_EQ(pack.text.find("  - File: a.png\n") != std::string::npos, c.media_listed);
        EXPECT_NE(pack.text.find("### photos\n\nTotal files: 3\n"), std::string::npos);
        EXPECT_NE(pack.text.find("## Next Actions\n"), std::string::npos);
        EXPECT_NE(pack.text.find("_2 low-signal sessions left out._"), std::string::npos);
        if (c.max_tokens > 1000) {
            EXPECT_LE(pack.tokens, c.max_tokens);
        }
        EXPECT_EQ(pack.tokens, (pack.text.size() + 3) / 4);
    }
}

TEST(ContextPackBudget, MoreRoomNeverKeepsLessAndTheMediaListGoesFirst) {
    PackFixture f;
    std::size_t const whole = f.pack(std::nullopt).tokens;
    std::size_t kept_before = 0;
    bool media_cut_with_sessions_kept = false;
    for (std::uint64_t budget = 600; budget < whole + 400; budget += 25) {
        auto const pack = f.pack(budget);
        std::size_t const kept = count_of(pack.text, "### Session: ");
        bool const media_listed = pack.text.find("  - File: a.png\n") != std::string::npos;
        EXPECT_GE(kept, kept_before) << budget;
        kept_before = kept;
        media_cut_with_sessions_kept |= kept > 0 && !media_listed;
        if (pack.text.find("metadata and direction alone are over") == std::string::npos) {
            EXPECT_LE(pack.tokens, budget);
        }
    }
    EXPECT_EQ(kept_before, 6u);
    // Sessions come before the media list: some budget keeps a session and summarises the media.
    EXPECT_TRUE(media_cut_with_sessions_kept);
}

TEST(ContextPackBudget, AnswersTheLeftOutLineAsPlainTextOnlyWhenSomethingWasLeftOut) {
    PackFixture f;
    struct Case {
        std::optional<std::uint64_t> max_tokens;
        std::string_view left_out;
    };
    Case const cases[] = {
        {std::nullopt, ""},
        {1200, "5 older sessions and 2 low-signal sessions left out to fit 1,200 tokens (estimated)."},
        {10, "6 older sessions, 2 low-signal sessions and the media file list left out to fit 10 tokens "
             "(estimated). The vorrel's metadata and direction alone are over that budget; they are always "
             "kept."},
    };
    for (auto const& c : cases) {
        auto const pack = f.pack(c.max_tokens);
        EXPECT_EQ(pack.left_out, c.left_out);
        if (c.max_tokens) {
            EXPECT_EQ("_" + pack.left_out + "_", left_out_line(pack.text));
        }
    }
    Sandbox box;
    auto const empty = create_vorrel(box.environment, "Empty", "Robotics");
    auto const fits = render_context_pack(box.clock, fs::path(empty->path), 32000);
    ASSERT_TRUE(fits) << fits.error();
    EXPECT_EQ(fits->left_out, "");
}

TEST(ContextPackBudget, SaysWhenNothingWasLeftOut) {
    Sandbox box;
    auto const vorrel = create_vorrel(box.environment, "Empty", "Robotics");
    ASSERT_TRUE(vorrel);
    auto const pack = render_context_pack(box.clock, fs::path(vorrel->path), 32000);
    ASSERT_TRUE(pack) << pack.error();
    EXPECT_EQ(left_out_line(pack->text), "_Nothing left out to fit 32,000 tokens (estimated)._");
    EXPECT_NE(pack->text.find("## Session Context\n\nNo sessions found.\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(vorrel->path) / "context" / "context-pack.md"));
}

} // namespace

} // namespace vorrel::storage
