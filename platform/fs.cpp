// The parts of the file layer that are the same on every system.
#include "platform/fs.hpp"
#include "platform/fs_detail.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>

namespace vorrel::platform {

namespace {

constexpr std::string_view temporary_prefix = ".vorrel-";
constexpr std::string_view temporary_suffix = ".tmp";
// The twelve hex digits the format in temporary_name writes; is_writer_temporary relies on this
// count to recognise those names.
constexpr std::size_t temporary_digits = 12;

} // namespace

// Short and independent of the target's name, so a target whose name is near the length limit still works.
std::string temporary_name() {
    // Seeded once and shared by every caller; the mask keeps 48 bits, exactly twelve hex digits,
    // so each name is 24 bytes.
    static std::mt19937_64 generator{std::random_device{}()};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, ".vorrel-%012llx.tmp",
                  static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFull));
    return buffer;
}

std::string too_large_text() {
    return "File is too large to open (more than " + std::string(max_document_size_text) + ").";
}

bool is_writer_temporary(std::string_view name) {
    // The length is checked first: 8 + 12 + 4 makes 24 bytes, so a name such as .vorrel-abc.tmp is
    // refused before any digit is looked at.
    if (name.size() != temporary_prefix.size() + temporary_digits + temporary_suffix.size() ||
        !name.starts_with(temporary_prefix) || !name.ends_with(temporary_suffix))
        return false;
    auto const digits = name.substr(temporary_prefix.size(), temporary_digits);
    // Only lowercase hex, as %llx writes; a name with uppercase digits is not taken for a
    // temporary and so is never removed.
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Result<std::string> read_text_file(std::filesystem::path const& path, std::size_t limit) {
    auto bytes = TRY(read_file(path, limit));
    // The bytes are read whole first and rejected as a unit with the system's illegal byte
    // sequence text; no partial text is returned.
    if (!text::is_valid_utf8(bytes))
        return Error{errno_text(EILSEQ)};
    return bytes;
}

Result<std::string> read_text_file_beneath(std::filesystem::path const& real_root,
                                           std::filesystem::path const& real_target, std::size_t limit) {
    auto bytes = TRY(read_file_beneath(real_root, real_target, limit));
    if (!text::is_valid_utf8(bytes))
        return Error{errno_text(EILSEQ)};
    return bytes;
}

Result<void> create_folders(std::filesystem::path const& path) {
    std::error_code error;
    // The error_code overload reports failure instead of throwing.
    std::filesystem::create_directories(path, error);
    if (error)
        return Error{system_error_text(error)};
    return {};
}

std::int64_t settled_before() {
    // A file modified one second before now lies after the answer and so counts as unsettled.
    constexpr std::int64_t unsettled_nanoseconds = 2'000'000'000;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count() -
           unsettled_nanoseconds;
}

} // namespace vorrel::platform
