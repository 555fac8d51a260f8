#include "cli/cli.hpp"

#include <iostream>

int main(int argc, char** argv) {
    vorrel::platform::SystemEnvironment environment;
    vorrel::platform::SystemClock clock;
    vorrel::platform::SystemProcessStarter processes;
    vorrel::platform::NoFilePicker file_picker;
    vorrel::platform::Services services{environment, clock, processes, file_picker};
    std::vector<std::string> words(argv + 1, argv + argc);
    return vorrel::cli::run(words, services, std::cin, std::cout, std::cerr);
}
