#pragma once

#include "platform/result.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorrel::platform {

// The operating-system services the core needs, behind one small interface each so tests can give fakes.

// The environment variable naming the user's profile folder, under which the workspace lives.
#ifdef _WIN32
inline constexpr char profile_variable[] = "USERPROFILE";
#else
inline constexpr char profile_variable[] = "HOME";
#endif

class Environment {
  public:
    virtual ~Environment() = default;
    // The raw bytes of a variable, or nothing when it is not set.
    virtual std::optional<std::string> get(std::string_view name) const = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t now_seconds() const = 0;
    virtual std::int64_t now_milliseconds() const = 0;
};

struct LaunchSpec {
    std::string program;
    std::vector<std::string> arguments;
    std::optional<std::filesystem::path> working_folder;
    // How long to watch a program that hands its work on (a desktop opener) for a failed end. One that ends
    // with a failure within it is reported; one still running after it counts as started. Zero waits only
    // for the program to start.
    std::chrono::milliseconds watch_for_failure{0};
};

class ProcessStarter {
  public:
    virtual ~ProcessStarter() = default;
    // Starts the program detached and waits for it no longer than `spec.watch_for_failure`. The error is the
    // system's text, or what ended the program within the watch.
    virtual Result<void> start(LaunchSpec const& spec) = 0;
};

class FilePicker {
  public:
    virtual ~FilePicker() = default;
    // Shows a multi-selection open dialog; an empty list when the user cancels.
    virtual Result<std::vector<std::filesystem::path>> pick_files(std::string const& title) = 0;
};

// Where a witness stood on a folder: which watcher (one run of one program, named at random when it
// starts) and the number it gave the folder's latest change. A watcher never gives one folder a number twice,
// so equal marks mean nothing changed in between, even after the folder was let go and watched again.
struct ChangeMark {
    std::uint64_t watcher = 0;
    std::uint64_t changes = 0;
    friend bool operator==(ChangeMark const&, ChangeMark const&) = default;
};

// One who watches folders for changes (the desktop program) and can vouch that nothing changed in one
// between two moments.
class ChangeWitness {
  public:
    virtual ~ChangeWitness() = default;
    // Where the witness stands on `folder` now. Nothing when the folder is not watched, or not so that every
    // change is seen.
    virtual std::optional<ChangeMark> changes_seen(std::filesystem::path const& folder) const = 0;
};

struct Services {
    Environment const& environment;
    Clock const& clock;
    ProcessStarter& processes;
    FilePicker& file_picker;
    // Without one, whatever depends on files being unchanged looks at them.
    ChangeWitness const* changes = nullptr;
};

// The real services of this machine. The file picker of a program without a window system refuses.
class SystemEnvironment final : public Environment {
  public:
    std::optional<std::string> get(std::string_view name) const override;
};

class SystemClock final : public Clock {
  public:
    std::int64_t now_seconds() const override;
    std::int64_t now_milliseconds() const override;
};

class SystemProcessStarter final : public ProcessStarter {
  public:
    Result<void> start(LaunchSpec const& spec) override;
};

class NoFilePicker final : public FilePicker {
  public:
    Result<std::vector<std::filesystem::path>> pick_files(std::string const& title) override;
};

} // namespace vorrel::platform
