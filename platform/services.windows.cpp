#include "platform/services.hpp"
#include "platform/command_line.hpp"
#include "platform/fs.hpp"
#include "platform/wide.hpp"

#include <windows.h>

namespace vorrel::platform {

std::optional<std::string> SystemEnvironment::get(std::string_view name) const {
    std::wstring const wide_name = widen(name);
    std::wstring value(256, L'\0');
    while (true) {
        ::SetLastError(ERROR_SUCCESS);
        DWORD const length =
            ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            return std::string{};
        }
        if (length < value.size()) {
            value.resize(length);
            // A value that is not valid UTF-16 keeps its lone surrogates, so it reads as invalid text.
            return narrow(value);
        }
        value.resize(length);
    }
}

Result<void> SystemProcessStarter::start(LaunchSpec const& spec) {
    std::wstring line = widen(windows_command_line(spec));
    std::wstring const folder = spec.working_folder ? spec.working_folder->native() : std::wstring{};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No handles are inherited and no flags are set: the program gets the environment and nothing else of
    // ours, and is not waited for. The application name stays empty so the system searches PATH as a
    // command line typed by the user would be.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return Error{last_error_text()};
    ::CloseHandle(process.hThread);
    DWORD exit_code = 0;
    bool const failed =
        spec.watch_for_failure.count() > 0 &&
        ::WaitForSingleObject(process.hProcess, static_cast<DWORD>(spec.watch_for_failure.count())) ==
            WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(process.hProcess, &exit_code) && exit_code != 0;
    ::CloseHandle(process.hProcess);
    if (failed)
        return Error{spec.program + " ended with exit status " + std::to_string(exit_code) + "."};
    return {};
}

Result<std::vector<std::filesystem::path>> NoFilePicker::pick_files(std::string const&) {
    return Error{"The file dialog needs the desktop program."};
}

} // namespace vorrel::platform
