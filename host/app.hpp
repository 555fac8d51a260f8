#pragma once

namespace vorrel::host {

// Starts the desktop shell and runs it until the last window closes; answers the process's exit status.
int run(int argc, char** argv);

} // namespace vorrel::host
