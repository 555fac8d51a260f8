/*
 * Test doubles and file helpers for the core's tests. TempFolder gives each test a scratch folder
 * and removes it afterwards, even after the test took rights away. The fake services answer from
 * public fields that a test fills in, and they record what they are asked. The free functions
 * spell paths, system messages, times, links and FIFOs the way each platform does, so one test
 * body runs on POSIX and Windows.
 */
#include "tests/support/fakes.hpp"

#include "platform/fs.hpp"

#include <chrono>
#include <cstdlib>
#include <random>
#ifdef _WIN32
#include "platform/wide.hpp"
#include <windows.h>
#else
#include <sys/stat.h>
#endif
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorrel::testing {

namespace fs = std::filesystem;

// On Windows the name ends in a random number, and create_directory answers false when that folder
// already exists, so up to 100 names are tried. On POSIX mkdtemp replaces the XXXXXX in place, so
// pattern ends up holding the created folder.
TempFolder::TempFolder() {
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path const candidate = fs::temp_directory_path() / ("vorrel-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder");
#else
    std::string pattern = (fs::temp_directory_path() / "vorrel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
#endif
}

std::string text_of(fs::path const& path) {
    return platform::utf8_of(path);
}

fs::path path_of(std::string_view utf8) {
    return platform::path_from_utf8(utf8);
}

// Each '/' in rest becomes the system's separator: absolute_nowhere("/a/b") gives "/nowhere/a/b"
// on POSIX and "C:\nowhere\a\b" on Windows.
std::string absolute_nowhere(std::string_view rest) {
    std::string out = is_windows ? "C:\\nowhere" : "/nowhere";
    for (char const c : rest)
        out += c == '/' ? separator[0] : c;
    return out;
}

fs::path name_not_text(std::string_view before, std::string_view after) {
#ifdef _WIN32
    return fs::path(platform::widen(before) + L'\xD800' + platform::widen(after));
#else
    return fs::path(std::string(before) + '\xFF' + std::string(after));
#endif
}

std::string system_text(SystemError error) {
#ifdef _WIN32
    unsigned long const code = error == SystemError::MissingFile     ? ERROR_FILE_NOT_FOUND
                               : error == SystemError::MissingFolder ? ERROR_PATH_NOT_FOUND
                                                                     : ERROR_FILENAME_EXCED_RANGE;
    return platform::system_error_text(std::error_code(static_cast<int>(code), std::system_category()));
#else
    return platform::system_error_text(std::make_error_code(error == SystemError::NameTooLong
                                                                ? std::errc::filename_too_long
                                                                : std::errc::no_such_file_or_directory));
#endif
}

// The seconds are read as system time and converted to the file clock, whose epoch may differ. A
// failure throws with the system's message, so the test stops at the cause.
void set_modified_seconds(fs::path const& path, std::int64_t seconds) {
    auto const time =
        std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{seconds}});
    std::error_code error;
    fs::last_write_time(path, time, error);
    if (error)
        throw std::runtime_error("cannot set the time of " + path.string() + ": " + error.message());
}

std::int64_t modified_seconds(fs::path const& path) {
    auto const time = std::chrono::file_clock::to_sys(fs::last_write_time(path));
    // floor rather than a cast, so any fraction of a second is dropped toward the past, before the
    // epoch as well.
    return std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
}

bool can_make_links() {
#ifdef _WIN32
    // The probe runs once per program and its answer is kept. The link may point at a target that
    // never exists, and the folder goes away when the lambda returns.
    static bool const can = [] {
        TempFolder folder;
        std::error_code error;
        fs::create_symlink(folder.path() / "target", folder.path() / "link", error);
        return !error;
    }();
    return can;
#else
    return true;
#endif
}

int make_fifo([[maybe_unused]] fs::path const& path) {
#ifdef _WIN32
    return -1;
#else
    return ::mkfifo(path.c_str(), 0644);
#endif
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Tests may take rights away to provoke failures; give them back so everything can go.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    // The root gets its rights first so the walk can enter it, and each folder below gets owner
    // rights before remove_all has to list it. Links are passed over because setting rights
    // through one changes its target, which may lie outside this folder. Any error ends the walk,
    // and remove_all still removes what it can.
    for (auto it =
             fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, ignored);
         !ignored && it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::optional<std::string> FakeEnvironment::get(std::string_view name) const {
    auto const found = values.find(std::string(name));
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

// With fail_with set, start answers that error and records nothing, so started lists only the
// launches that succeeded.
Result<void> RecordingProcessStarter::start(platform::LaunchSpec const& spec) {
    if (fail_with)
        return Error{*fail_with};
    started.push_back(spec);
    return {};
}

// Every call records its title and gets the same canned answer.
Result<std::vector<fs::path>> FakeFilePicker::pick_files(std::string const& title) {
    titles.push_back(title);
    return answer;
}

// Binary mode keeps the bytes as stored, with no newline translation on Windows. A file that
// cannot be opened gives an empty string.
std::string read_all(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Missing parent folders are created first, so a test can write a deep path in one call.
void write_all(fs::path const& path, std::string const& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace vorrel::testing
