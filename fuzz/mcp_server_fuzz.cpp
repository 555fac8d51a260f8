// Fuzzes the protocol server as an assistant drives it: the input is one message line. The server is
// read-only (no write tool is served), so the home with its one vorrel is made once and every input meets
// the same files.

#include "fuzz/scratch.hpp"
#include "mcp/server.hpp"
#include "storage/session_store.hpp"
#include "storage/workspace.hpp"
#include "tests/support/fakes.hpp"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace {

struct World {
    vorrel::testing::FakeEnvironment environment;
    vorrel::testing::FakeClock clock;
    vorrel::testing::RecordingProcessStarter processes;
    vorrel::testing::FakeFilePicker file_picker;
    vorrel::platform::Services services{environment, clock, processes, file_picker};
    vorrel::mcp::Server server{services, {.allow_write = false, .max_message_bytes = 1 << 16}};

    World() {
        environment.values["HOME"] = (vorrel::fuzz::scratch_folder() / "home").string();
        clock.seconds = 1700000100;
        auto const arm = vorrel::storage::create_vorrel(environment, "Arm", "CAD");
        if (!arm)
            throw std::runtime_error(arm.error());
        vorrel::storage::NewSession session{.title = "Frame cut", .session_type = "Build / Assembly"};
        session.fields = {{"Rough Notes", "Cut the frame from 20 mm extrusion and squared the corners."}};
        if (!vorrel::storage::create_session(clock, arm->path, session))
            throw std::runtime_error("the fuzz vorrel's session could not be made");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static World world;
    auto const reply = world.server.handle(std::string_view(reinterpret_cast<char const*>(data), size));
    // Whatever came in, a reply is one line of JSON-RPC 2.0.
    if (reply) {
        auto const message = nlohmann::json::parse(*reply, nullptr, false);
        if (reply->find('\n') != std::string::npos || message.is_discarded() || message["jsonrpc"] != "2.0")
            std::abort();
    }
    return 0;
}
