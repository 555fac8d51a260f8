#include "cli/cli.hpp"

#include <malloc.h>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // One command, then the process ends: memory freed along the way is better kept for reuse than handed
    // back, since every fresh page costs a fault (large listings build answers of several megabytes). The
    // protocol server runs for as long as the assistant does, and gives back what it freed.
    bool const server = argc > 1 && std::string_view(argv[1]) == "mcp";
    if (!server) {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
    }
    return vorrel::cli::run_here(std::vector<std::string>(argv + 1, argv + argc));
}
