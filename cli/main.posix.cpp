#include "cli/cli.hpp"
#include "platform/witness.hpp"

#include <iostream>
#include <malloc.h>
#include <string_view>

int main(int argc, char** argv) {
    // One command, then the process ends: memory freed along the way is better kept for reuse than handed
    // back, since every fresh page costs a fault (large listings build answers of several megabytes). The
    // protocol server runs for as long as the assistant does, and gives back what it freed.
    bool const server = argc > 1 && std::string_view(argv[1]) == "mcp";
    if (!server) {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
    }
    vorrel::platform::SystemEnvironment environment;
    vorrel::platform::SystemClock clock;
    vorrel::platform::SystemProcessStarter processes;
    vorrel::platform::NoFilePicker file_picker;
    vorrel::platform::Services services{environment, clock, processes, file_picker};
    // A desktop program that watches the vorrel can say nothing changed there, so a search need not compare
    // every file with its index.
    vorrel::platform::RemoteWitness witness(environment);
    services.changes = &witness;
    std::vector<std::string> words(argv + 1, argv + argc);
    return vorrel::cli::run(words, services, std::cin, std::cout, std::cerr);
}
