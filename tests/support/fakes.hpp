#pragma once

#include "platform/folders.hpp"
#include "platform/services.hpp"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vorrel::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

class FakeEnvironment final : public platform::Environment {
  public:
    std::map<std::string, std::string> values;
    std::optional<std::string> get(std::string_view name) const override;
};

class FakeClock final : public platform::Clock {
  public:
    std::int64_t seconds = 1700000000;
    std::int64_t now_seconds() const override { return seconds; }
    std::int64_t now_milliseconds() const override { return seconds * 1000; }
};

class RecordingProcessStarter final : public platform::ProcessStarter {
  public:
    std::vector<platform::LaunchSpec> started;
    std::optional<std::string> fail_with;
    Result<void> start(platform::LaunchSpec const& spec) override;
};

class FakeFilePicker final : public platform::FilePicker {
  public:
    std::vector<std::filesystem::path> answer;
    std::vector<std::string> titles;
    Result<std::vector<std::filesystem::path>> pick_files(std::string const& title) override;
};

// A home folder with fake services around it; the workspace root is home/Projects/Vorrels. The cache folder
// (derived data such as the search index) is a folder of its own beside it, so what a command does to the
// user's files is told apart from what it keeps there.
struct Sandbox {
    TempFolder home;
    TempFolder cache;
    FakeEnvironment environment;
    FakeClock clock;
    RecordingProcessStarter processes;
    FakeFilePicker file_picker;
    platform::Services services{environment, clock, processes, file_picker};

    Sandbox() {
        environment.values[platform::profile_variable] = home.path().string();
        environment.values[platform::cache_variable] = cache.path().string();
    }
    std::filesystem::path root() const { return home.path() / "Projects" / "Vorrels"; }
};

std::string read_all(std::filesystem::path const& path);

#ifdef _WIN32
inline constexpr bool is_windows = true;
#else
inline constexpr bool is_windows = false;
#endif

// Paths as the core spells them: UTF-8 text, joined with the system's own separator. (On Windows a
// path's string() goes through the ANSI code page and would garble any name that is not ASCII.)
std::string text_of(std::filesystem::path const& path);
std::filesystem::path path_of(std::string_view utf8);
inline std::string const separator(1, static_cast<char>(std::filesystem::path::preferred_separator));

// An absolute path that the test never creates: "/nowhere/..." on POSIX, "C:\nowhere\..." on Windows.
std::string absolute_nowhere(std::string_view rest);

// A file name that is not valid text on this system: a stray byte on POSIX, a lone surrogate on Windows
// (which the core's text carries as a three-byte sequence that is not valid UTF-8).
std::filesystem::path name_not_text(std::string_view before, std::string_view after);

// The system's own message for an error the tests provoke, as the platform layer passes it on. POSIX has
// one text for a missing file and a missing folder on the way; Windows tells them apart.
enum class SystemError { MissingFile, MissingFolder, NameTooLong };
std::string system_text(SystemError error);

// Sets a file's last-modification time (and access time) to whole seconds since the Unix epoch; a link is
// followed. Reads it back the same way.
void set_modified_seconds(std::filesystem::path const& path, std::int64_t seconds);
std::int64_t modified_seconds(std::filesystem::path const& path);

// Windows lets a program make symbolic links only as an administrator or in developer mode, and Wine not at
// all; a test that needs links is skipped where they cannot be made.
bool can_make_links();
#define VORREL_SKIP_WITHOUT_LINKS()                                                                          \
    if (!::vorrel::testing::can_make_links())                                                                \
    GTEST_SKIP() << "this system does not let the tests make symbolic links"

// Named pipes in the file system exist only on POSIX systems; a case that needs one is skipped elsewhere.
#ifdef _WIN32
inline constexpr bool has_fifos = false;
#else
inline constexpr bool has_fifos = true;
#endif
inline constexpr char const* no_fifos = "Windows has no named pipes (FIFOs) in the file system";
// Creates a FIFO; 0 on success, as mkfifo answers.
int make_fifo(std::filesystem::path const& path);
void write_all(std::filesystem::path const& path, std::string const& bytes);

} // namespace vorrel::testing
