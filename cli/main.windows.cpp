#include "cli/cli.hpp"
#include "platform/wide.hpp"

#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

// Needs the declarations of windows.h before it.
#include <shellapi.h>

// The words come from the UTF-16 command line, so a name such as "Über Box" reaches the commands as the
// UTF-8 text the core works in, whatever the console's code page. Output is UTF-8 bytes as on Linux, with
// line feeds left as they are.
int main() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> words;
    for (int index = 1; arguments && index < count; ++index)
        words.push_back(vorrel::platform::narrow(arguments[index]));
    ::LocalFree(arguments);

    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);

    return vorrel::cli::run_here(words);
}
