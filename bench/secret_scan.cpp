// The secret scan over a pack's text, in one process, against its floor: counting the line feeds of the same
// text, a pass that reads every byte and does nothing else (the compiler makes it a vector loop). With
// --regex, std::regex searching the same text for a handful of the same prefixes is timed as a reference, to
// show why the matchers are written by hand. With --vorrel, the pack of that vorrel is rendered in memory
// (nothing written) without and with redaction, in turn, round after round: the cost of redaction inside the
// pack's own work, without a process's start or the disk.
//
//   vorrel-bench-secret-scan PACK.md [--runs N] [--regex] [--vorrel PATH]

#include "storage/secret_scan.hpp"
#include "platform/services.hpp"
#include "storage/context_pack.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <typename Work> std::vector<double> timed(int runs, Work work) {
    work(); // unrecorded: pages touched, caches warm
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        auto const start = Clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds;
}

double median(std::vector<double> const& sorted) {
    return sorted[sorted.size() / 2];
}

void print(char const* name, std::vector<double> const& sorted, double bytes) {
    std::printf("  %-52s min %8.2f ms  median %8.2f ms  max %8.2f ms  (%.0f MB/s)\n", name,
                sorted.front() * 1e3, median(sorted) * 1e3, sorted.back() * 1e3,
                bytes / median(sorted) / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    int runs = 9;
    bool regex = false;
    char const* vorrel = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--regex") == 0)
            regex = true;
        else if (std::strcmp(argv[i], "--vorrel") == 0 && i + 1 < argc)
            vorrel = argv[++i];
        else
            argc = 0;
    }
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: vorrel-bench-secret-scan PACK.md [--runs N] [--regex] [--vorrel PATH]\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream read;
    read << file.rdbuf();
    std::string const text = read.str();
    if (text.empty()) {
        std::fprintf(stderr, "vorrel-bench-secret-scan: %s is empty or unreadable\n", argv[1]);
        return 1;
    }
    double const bytes = static_cast<double>(text.size());
    std::printf("secret scan over %s (%.1f MB), %d runs\n", argv[1], bytes / 1e6, runs);

    std::size_t sink = 0;
    auto const floor =
        timed(runs, [&] { sink += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); });
    std::size_t found = 0;
    auto const scan = timed(runs, [&] { found = vorrel::storage::find_secrets(text).size(); });
    print("floor: count of the line feeds", floor, bytes);
    print("find_secrets (every rule)", scan, bytes);
    std::printf("  ratio of medians %.2fx the floor; %zu matches\n", median(scan) / median(floor), found);

    if (vorrel) {
        vorrel::platform::SystemClock clock;
        std::vector<double> plain;
        std::vector<double> redacted;
        double rendered = 0;
        auto const render = [&](bool redact, std::vector<double>* into) {
            auto const start = Clock::now();
            auto const pack = vorrel::storage::render_context_pack(clock, vorrel, std::nullopt, redact);
            if (!pack) {
                std::fprintf(stderr, "vorrel-bench-secret-scan: %s\n", pack.error().c_str());
                std::exit(1);
            }
            rendered = static_cast<double>(pack->text.size());
            if (into)
                into->push_back(std::chrono::duration<double>(Clock::now() - start).count());
        };
        render(false, nullptr);
        render(true, nullptr);
        for (int i = 0; i < runs; ++i) {
            render(false, &plain);
            render(true, &redacted);
        }
        std::sort(plain.begin(), plain.end());
        std::sort(redacted.begin(), redacted.end());
        std::printf("pack of %s rendered in memory, in turn, %d rounds\n", vorrel, runs);
        print("floor: render_context_pack without redaction", plain, rendered);
        print("render_context_pack with redaction", redacted, rendered);
        std::printf("  ratio of medians %.2fx (of minimums %.2fx)\n", median(redacted) / median(plain),
                    redacted.front() / plain.front());
    }

    if (regex) {
        // Six of the prefix rules only, and one run: the engine backtracks at every position.
        std::regex const pattern("(AKIA|ASIA)[A-Z0-9]{16}|gh[pousr]_[A-Za-z0-9]{36}|glpat-[A-Za-z0-9_-]{20,}|"
                                 "xox[bpars]-[A-Za-z0-9-]{20,}|AIza[A-Za-z0-9_-]{35}|npm_[A-Za-z0-9]{36}");
        auto const engine = timed(1, [&] {
            std::size_t matches = 0;
            for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
                ++matches;
            sink += matches;
        });
        print("reference: std::regex, six of the rules", engine, bytes);
        std::printf("  for reference: std::regex / find_secrets %.1fx\n", median(engine) / median(scan));
    }
    return sink == 0xFFFFFFFF ? 1 : 0;
}
