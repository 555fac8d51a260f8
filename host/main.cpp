/*
 * Hands the command line to the host's run function and returns its exit code.
 */
#include "host/app.hpp"

int main(int argc, char** argv) {
    return vorrel::host::run(argc, argv);
}
