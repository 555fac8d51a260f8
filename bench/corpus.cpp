// Writes a benchmark vorrel: session documents of the eight types through the real session renderer, a media
// library in category and batch folders with metadata files, a direction document with an action list, and
// vorrel.json. The same seed always gives the same bytes, so figures from different runs compare.

#include "platform/fs.hpp"
#include "storage/direction.hpp"
#include "storage/media_metadata.hpp"
#include "storage/session_format.hpp"
#include "storage/workspace.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace vorrel;

namespace {

// A generator of our own, so the corpus does not change with the standard library's distributions.
class Random {
  public:
    // The whole sequence follows from the seed alone: the same seed and the same order of calls
    // always give the same numbers, and so the same corpus.
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    // Advances the state by a fixed constant and scrambles it with shifts and multiplies. Every
    // helper below draws through here, so adding, removing or reordering one draw anywhere shifts
    // every later file in the corpus.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // A number in [low, high].
    std::uint64_t between(std::uint64_t low, std::uint64_t high) { return low + next() % (high - low + 1); }
    // True on next() % 100 < percent, so chance(0) is never true and chance(100) always is;
    // chance(92) is true for 92 of the 100 residues.
    bool chance(unsigned percent) { return next() % 100 < percent; }
    // Uniform index by remainder; callers keep the vector non-empty, since a remainder by zero
    // size is undefined.
    template <typename T> T const& pick(std::vector<T> const& items) { return items[next() % items.size()]; }
    template <typename T, std::size_t N> T const& pick(std::array<T, N> const& items) {
        return items[next() % N];
    }

  private:
    std::uint64_t m_state;
};

// One entry of the catalogue below: the label handed to the session renderer and the field labels
// in the order they are rendered.
struct SessionType {
    std::string_view label;
    // The first field of every type is "Rough Notes", which field_text and the low-signal path
    // treat specially by index 0.
    std::vector<std::string_view> fields;
};

// The page's catalogue of session types: labels and field labels in their order.
std::vector<SessionType> const session_types = {
    {"Design / CAD",
     {"Rough Notes", "Design Objective", "Part / Assembly Worked On", "What I Changed", "Design Constraint",
      "Issue / Risk Found", "Decision Made", "Next Design Step"}},
    {"Build / Assembly",
     {"Rough Notes", "Build Goal", "Parts Used", "Physical Change", "Fit / Alignment Result", "Problem Found",
      "Decision Made", "Next Build Step"}},
    {"Electronics / Wiring",
     {"Rough Notes", "Electrical Goal", "Components Involved", "Wiring / Power Change", "Expected Behavior",
      "Observed Behavior", "Failure / Risk", "Measurements", "Decision Made", "Next Electrical Step"}},
    {"Software / Firmware",
     {"Rough Notes", "Code Goal", "Files / Modules Touched", "What I Changed", "Test Result", "Bug / Failure",
      "Decision Made", "Next Software Step"}},
    {"Test / Debug",
     {"Rough Notes", "Test Goal", "Setup", "Expected Result", "Actual Result", "What Failed",
      "Evidence / Observation", "Conclusion", "Next Test"}},
    {"Research / Planning",
     {"Rough Notes", "Question / Decision Being Researched", "Options Considered", "Tradeoffs",
      "Chosen Direction", "Reasoning", "Open Questions", "Next Action"}},
    {"Documentation / Portfolio",
     {"Rough Notes", "Documentation Goal", "Material Added", "What Needs Cleanup", "Portfolio-Relevant Point",
      "Accuracy Risk", "Next Documentation Step"}},
    {"Other",
     {"Rough Notes", "Goal", "What I Changed", "What Worked", "What Failed", "Decisions Made",
      "Next Action"}},
};

// Shared by sentences, session titles, renamed media display names and the action list, so its
// size and order affect all of them.
std::array<std::string_view, 24> const parts = {
    "left leg bracket",   "servo mount",        "hip joint",          "body shell",    "gear train",
    "battery tray",       "motor driver board", "buck converter",     "IMU breakout",  "cable chain",
    "foot pad",           "shoulder housing",   "main controller",    "encoder wheel", "camera mount",
    "power harness",      "spur gear",          "bearing seat",       "lid hinge",     "sensor arm",
    "firmware scheduler", "PWM timer setup",    "calibration script", "wiring loom",
};
std::array<std::string_view, 16> const actions = {
    "widened", "shortened",  "re-routed", "re-printed", "tightened", "replaced", "measured", "shimmed",
    "rewired", "refactored", "moved",     "filleted",   "drilled",   "glued",    "retuned",  "isolated",
};
std::array<std::string_view, 14> const outcomes = {
    "fits without forcing it",
    "still rubs on the lower edge",
    "holds under full load",
    "flexes more than expected",
    "runs cooler than the last revision",
    "drops out when both motors start",
    "matches the CAD within half a millimetre",
    "needs a second pass with a finer nozzle",
    "stays aligned after twenty cycles",
    "shows ringing on the scope",
    "clears the cable chain now",
    "works on the bench but not in the chassis",
    "is good enough for the next build",
    "was the wrong approach",
};
std::array<std::string_view, 10> const materials = {
    "PETG",
    "PLA",
    "TPU",
    "6061 aluminium",
    "M3 brass inserts",
    "M2.5 screws",
    "22 AWG silicone wire",
    "heat-set inserts",
    "nylon spacers",
    "JST-XH connectors",
};
std::array<std::string_view, 8> const reasons = {
    "the print overhang sagged",
    "the clearance was only 0.3 mm",
    "the supply sagged to 6.8 V",
    "the bolt pattern was mirrored",
    "the ground return shared the servo rail",
    "the tolerance stack-up was ignored",
    "the timer interrupt starved the UART",
    "the bracket wall was 1.2 mm thick",
};

// Every draw is its own statement: the operands of one expression may be evaluated in any order, and
// compilers differ, so the same seed would give another corpus with another compiler.
std::string sentence(Random& random) {
    // Each call makes one draw; the lambdas exist so each draw can sit in its own statement below.
    auto const word = [&random](auto const& list) { return std::string(random.pick(list)); };
    auto const number = [&random](std::uint64_t low, std::uint64_t high) {
        return std::to_string(random.between(low, high));
    };
    std::string out;
    // Six shapes; the default branch takes 5. Case 3, for example, with whole 12, tenth 7 and unit
    // " mm", gives "Measured 12.7 mm at the hip joint, expected 30.".
    switch (random.between(0, 5)) {
    case 0: {
        auto const part = word(parts);
        auto const outcome = word(outcomes);
        out = "The " + part + " " + outcome + ".";
        break;
    }
    case 1: {
        auto const action = word(actions);
        auto const part = word(parts);
        auto const reason = word(reasons);
        out = "I " + action + " the " + part + " because " + reason + ".";
        break;
    }
    case 2: {
        auto const material = word(materials);
        auto const part = word(parts);
        auto const outcome = word(outcomes);
        out = "Used " + material + " for the " + part + "; it " + outcome + ".";
        break;
    }
    case 3: {
        auto const whole = number(1, 48);
        auto const tenth = number(0, 9);
        // Drawn between the two numbers and the part, so this position in the sequence is part of
        // the corpus too.
        std::string const unit = random.chance(50) ? " V" : " mm";
        auto const part = word(parts);
        auto const expected = number(1, 48);
        out = "Measured " + whole + "." + tenth + unit + " at the " + part + ", expected " + expected + ".";
        break;
    }
    case 4: {
        auto const part = word(parts);
        auto const outcome = word(outcomes);
        auto const other = word(parts);
        auto const action = word(actions);
        out = "Check whether the " + part + " " + outcome + " after the " + other + " is " + action + ".";
        break;
    }
    default: {
        auto const part = word(parts);
        auto const reason = word(reasons);
        out = "Decided to keep the " + part + " as it is until " + reason + " is fixed.";
        break;
    }
    }
    return out;
}

// A field's text: mostly one to three sentences, sometimes a short bullet list, sometimes left empty as users
// do.
std::string field_text(Random& random, bool rough_notes) {
    // Rough notes are left empty less often (10 in 100) than other fields (18 in 100); an empty
    // field costs exactly one draw.
    if (random.chance(rough_notes ? 10 : 18))
        return {};
    std::string out;
    // Only non-empty fields reach this draw. Rough notes become a bullet list 45 times in 100,
    // other fields 15.
    if (random.chance(rough_notes ? 45 : 15)) {
        auto const count = random.between(2, 5);
        for (std::uint64_t i = 0; i < count; ++i) {
            // The first bullet has no leading line feed, so a list of three reads "- a\n- b\n- c".
            out += i ? "\n- " : "- ";
            out += sentence(random);
        }
        return out;
    }
    auto const count = random.between(1, 3);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Sentences are joined by single spaces, with none before the first.
        out += i ? " " : "";
        out += sentence(random);
    }
    return out;
}

// Keyboard mashing and test entries, the sessions the context pack sets aside.
std::array<std::string_view, 6> const low_signal_texts = {
    "asd asd", "test test test", "hi", "asdas sdas hi", "qwe", "deez",
};

// The attachment as a session would cite it, and the batch folder's time; the file's own
// modification time is drawn separately and not kept.
struct MediaFile {
    storage::MediaAttachment attachment;
    std::uint64_t seconds;
};

std::array<std::string_view, 9> const media_categories = {
    "design-cad",    "build-assembly",    "electronics-wiring",      "software-firmware",
    "test-debug",    "research-planning", "documentation-portfolio", "other",
    "quick-capture",
};

struct MediaKind {
    std::string_view prefix;
    std::string_view extension;
    // A relative share: the nine weights add up to 100, so each is a percentage.
    unsigned weight;
};
std::array<MediaKind, 9> const media_kinds = {{
    {"IMG_", "jpg", 40},
    {"PXL_", "png", 15},
    {"clip-", "mp4", 8},
    {"part-", "stl", 10},
    {"assembly-", "step", 5},
    {"datasheet-", "pdf", 6},
    {"scope-", "png", 6},
    {"notes-", "txt", 6},
    {"model-", "FCStd", 4},
}};

// Walks the cumulative weights. With a roll of 57: 57 is not below 40, leaving 17; not below 15,
// leaving 2; below 8, so a "clip-" mp4 is chosen.
MediaKind const& pick_kind(Random& random) {
    unsigned total = 0;
    for (auto const& kind : media_kinds)
        total += kind.weight;
    // total - 1 because between is inclusive at both ends, giving rolls 0 to 99.
    auto roll = random.between(0, total - 1);
    for (auto const& kind : media_kinds) {
        if (roll < kind.weight)
            return kind;
        roll -= kind.weight;
    }
    return media_kinds[0];
}

void write_plain(fs::path const& path, std::string_view bytes) {
    // Truncates any existing file, so rerunning into the same folder replaces bytes rather than
    // appending.
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool const ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // On failure it reports errno and exits with status 1; close is reached only once the open and
    // the full-length write both succeeded.
    if (!ok || ::close(fd) != 0) {
        std::fprintf(stderr, "corpus: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

void set_modification_time(fs::path const& path, std::uint64_t seconds) {
    // The first entry is the access time and the second the modification time; both get the same
    // second.
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::vector<MediaFile> write_media(Random& random, fs::path const& vorrel, std::size_t count,
                                   std::uint64_t first_seconds) {
    std::vector<MediaFile> files;
    std::uint64_t seconds = first_seconds;
    std::uint64_t serial = 1000;
    // One block of random bytes drawn once; every media file is a prefix of it, which keeps the
    // draw count independent of file sizes.
    std::string filler(4096, '\0');
    for (auto& c : filler)
        c = static_cast<char>(random.next());

    // A few files dropped in by hand at the top of the media folder, as users do.
    std::size_t const loose = count >= 100 ? 3 : 0;
    // All loose files take first_seconds as their time, before any batch.
    for (std::size_t i = 0; i < loose; ++i) {
        fs::path const file = vorrel / "media" / ("loose-photo-" + std::to_string(i + 1) + ".jpg");
        fs::create_directories(file.parent_path());
        write_plain(file, std::string_view(filler).substr(0, 512));
        set_modification_time(file, seconds);
    }

    // Each pass makes one batch folder, named by its time under a drawn category; the time moves
    // forward 60 to 40000 seconds per batch.
    while (files.size() + loose < count) {
        seconds += random.between(60, 40000);
        std::string const category(random.pick(media_categories));
        fs::path const batch = vorrel / "media" / category / std::to_string(seconds);
        fs::create_directories(batch);
        // The size is drawn even when it is then capped, so the draw count does not depend on the
        // remainder. With 2 files left and a draw of 5, the batch holds 2.
        auto const in_batch = std::min<std::size_t>(random.between(1, 6), count - loose - files.size());
        for (std::size_t i = 0; i < in_batch; ++i) {
            auto const& kind = pick_kind(random);
            // The serial is pre-incremented from 1000, so the first name is like "IMG_1001.jpg"
            // and names never repeat within a run.
            std::string const name =
                std::string(kind.prefix) + std::to_string(++serial) + "." + std::string(kind.extension);
            fs::path const file = batch / name;
            write_plain(file, std::string_view(filler).substr(0, random.between(200, 4096)));
            // A copy keeps its source's time, which lies before the attach.
            set_modification_time(file, seconds - random.between(0, 86400));

            // The display name defaults to the file name without its extension, "IMG_1001" for
            // "IMG_1001.jpg"; every name here has an extension, so rfind always finds the dot.
            storage::MediaAttachment attachment{
                .file_name = name,
                .path = file.string(),
                .category = category,
                .media_type = "",
                .display_name = name.substr(0, name.rfind('.')),
                .caption = "",
            };
            // Most files came through the program and have a metadata file; some were placed by hand.
            if (random.chance(92)) {
                // A renamed file takes a part and the serial modulo 97: serial 1001 gives "servo
                // mount 31" when the part drawn is the servo mount.
                if (random.chance(35))
                    attachment.display_name =
                        std::string(random.pick(parts)) + " " + std::to_string(serial % 97);
                if (random.chance(60))
                    attachment.caption = sentence(random);
                // The store's own serialisation; written without its flush to disk, which would make
                // generating ten thousand files take a minute.
                nlohmann::ordered_json json;
                // The ordered JSON keeps display_name before caption in the written file, and
                // dump(2) indents by two spaces.
                json["display_name"] = attachment.display_name;
                json["caption"] = attachment.caption;
                write_plain(storage::media_metadata_path(file), json.dump(2));
            }
            // Recorded whether or not a metadata file was written, so sessions can also cite files
            // that have none.
            files.push_back({std::move(attachment), seconds});
        }
    }
    return files;
}

// A verb phrase and a part, such as "Rework of the servo mount"; two draws per title.
std::string session_title(Random& random) {
    static std::array<std::string_view, 10> const verbs = {
        "Fit check of", "Rework of", "First test of", "Wiring",    "Tuning",
        "Reprint of",   "Debugging", "Notes on",      "Measuring", "Cleanup of",
    };
    // Drawn into its own statement before the part, keeping the order of the two draws fixed.
    std::string const verb(random.pick(verbs));
    return verb + " the " + std::string(random.pick(parts));
}

void write_sessions(Random& random, fs::path const& vorrel, std::size_t count, std::uint64_t first_seconds,
                    std::vector<MediaFile> const& media) {
    fs::path const sessions = vorrel / "sessions";
    fs::create_directories(sessions);
    std::set<std::string> taken;
    std::uint64_t seconds = first_seconds;
    // Session times advance 300 to 30000 seconds each, from the same start as the media, so
    // sessions and media interleave in time.
    for (std::size_t i = 0; i < count; ++i) {
        seconds += random.between(300, 30000);
        auto const& type = random.pick(session_types);
        // A low-signal session has only its first field filled, with a mashed entry, takes no
        // media and is titled "test".
        bool const low_signal = random.chance(6);
        std::vector<storage::SessionFieldInput> fields;
        for (std::size_t f = 0; f < type.fields.size(); ++f) {
            std::string value;
            if (low_signal)
                value = f == 0 ? std::string(random.pick(low_signal_texts)) : std::string();
            else
                value = field_text(random, f == 0);
            fields.push_back({.label = std::string(type.fields[f]), .value = std::move(value)});
        }
        std::vector<storage::MediaAttachment> attached;
        // The empty check comes first so pick is never called on an empty list; the low-signal and
        // empty tests also spare the 30-in-100 draw.
        if (!media.empty() && !low_signal && random.chance(30)) {
            auto const n = random.between(1, 3);
            for (std::uint64_t m = 0; m < n; ++m)
                attached.push_back(random.pick(media).attachment);
        }
        std::string const title = low_signal ? std::string("test") : session_title(random);
        auto const rendered =
            storage::render_session(title, static_cast<std::int64_t>(seconds), type.label, fields, attached);
        // The store's own rule for a name taken within one second: a counter after the slug.
        std::string name = rendered.file_name;
        // Only names written in this run are tracked; the counter starts at 2 and climbs until the
        // name is free.
        for (int counter = 2; taken.contains(name); ++counter)
            name = storage::session_file_name(static_cast<std::int64_t>(seconds), rendered.slug, counter);
        taken.insert(name);
        write_plain(sessions / name, rendered.text);
    }
}

// Twenty-four open items under "### Active" and forty finished ones under "### Completed", each
// one line beginning "- ".
std::string action_list(Random& random) {
    static std::array<std::string_view, 6> const tags = {"[High] ",    "[Low] ", "[In Progress] ",
                                                         "[Blocked] ", "",       "[urgent] "};
    std::string out = "### Active\n";
    for (int i = 0; i < 24; ++i) {
        // The empty tag leaves some items untagged, and "[urgent] " differs in case from the
        // others.
        std::string const tag(random.pick(tags));
        std::string const part(random.pick(parts));
        out += "- " + tag + "Check whether the " + part + " " + std::string(random.pick(outcomes)) + "\n";
    }
    out += "\n### Completed\n";
    for (int i = 0; i < 40; ++i) {
        std::string const action(random.pick(actions));
        // The counters vary each completed line: the day number cycles through 1 to 28 and the
        // minutes run from 10 to 49.
        out += "- 3/" + std::to_string(1 + i % 28) + "/2025, 10:" + std::to_string(10 + i) +
               ":00 AM \xC3\xA2\xE2\x82\xAC\xE2\x80\x9D [High] " + action + " the " +
               std::string(random.pick(parts)) + "\n";
    }
    return out;
}

// Answers HOME with the given folder and nothing else, so create_vorrel places the vorrel under
// the command-line HOME rather than the caller's own.
class HomeEnvironment final : public platform::Environment {
  public:
    explicit HomeEnvironment(std::string home) : m_home(std::move(home)) {}
    std::optional<std::string> get(std::string_view name) const override {
        if (name == "HOME")
            return m_home;
        return std::nullopt;
    }

  private:
    std::string m_home;
};

// The whole text must parse: "12x", an empty argument, a minus sign and values beyond size_t are
// all rejected with status 2.
std::size_t number_argument(char const* text) {
    std::size_t value = 0;
    auto const [end, error] = std::from_chars(text, text + std::strlen(text), value);
    if (error != std::errc{} || *end != '\0') {
        std::fprintf(stderr, "corpus: not a number: %s\n", text);
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char** argv) {
    // Five arguments after the program name: home, name, session count, media count and seed.
    if (argc != 6) {
        std::fprintf(stderr, "usage: vorrel-bench-corpus HOME NAME SESSIONS MEDIA SEED\n"
                             "  Creates the vorrel NAME under HOME/Projects/Vorrels and prints its path.\n");
        return 2;
    }
    HomeEnvironment const environment(argv[1]);
    std::string const name = argv[2];
    std::size_t const session_count = number_argument(argv[3]);
    std::size_t const media_count = number_argument(argv[4]);
    Random random(number_argument(argv[5]));

    // Creates the vorrel's folder and vorrel.json; the result carries either the new path or an
    // error text, printed with status 1.
    auto const created = storage::create_vorrel(environment, name, "Walking robot");
    if (!created) {
        std::fprintf(stderr, "corpus: %s\n", created.error().c_str());
        return 1;
    }
    fs::path const vorrel = created->path;
    // Two years of work before a fixed day, so the corpus does not depend on the day it is made.
    constexpr std::uint64_t start = 1'700'000'000;
    // Media come first because sessions attach files from the list this returns; both start from
    // the same fixed second.
    auto const media = write_media(random, vorrel, media_count, start);
    write_sessions(random, vorrel, session_count, start, media);

    // The action list makes the last draws, after every session, so changing the session count
    // also changes this text.
    storage::ProjectDirection const direction{
        .goal = "A small four-legged walking robot that climbs a 40 mm step with a 500 g payload.",
        .stage = "Second leg revision printed; gait firmware walks on flat ground.",
        .problem = "Hobby quadrupeds either cost too much or cannot carry a sensor payload.",
        .constraints = "- Printable on a 220 mm bed\n- 2S LiPo, under 3 A average\n- Parts under 250 EUR",
        .next_action = action_list(random),
    };
    if (auto saved = storage::save_start_here(vorrel, direction); !saved) {
        std::fprintf(stderr, "corpus: %s\n", saved.error().c_str());
        return 1;
    }
    // The path is the only line on standard output, for a calling script to capture.
    std::printf("%s\n", vorrel.c_str());
    return 0;
}
