#pragma once

#include "platform/services.hpp"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vorrel::mcp {

// The vorrels as a Model Context Protocol server: JSON-RPC 2.0, one message a line. Every tool and resource
// goes through the command table, so an assistant gets the desktop program's answers and path scope.
struct Options {
    // Lists and serves the tools that change files (add_session, add_action); off unless the user asks.
    bool allow_write = false;
    // A line longer than this is skipped with a parse error; nothing a client sends is near it.
    std::size_t max_message_bytes = 16 << 20;
};

class Server {
  public:
    Server(platform::Services& services, Options options);

    // One message in; its reply as one line of JSON without the line end, or nothing for a notification
    // and for a reply from the client. Never throws.
    std::optional<std::string> handle(std::string_view message);

    // The reply to a line longer than the limit, which was not read whole.
    std::string too_long_reply() const;

    Options const& options() const { return m_options; }

  private:
    platform::Services& m_services;
    Options m_options;
    std::string m_revision; // agreed at initialize
};

// Serves messages from `in` until it ends, each reply written to `out` as one line and flushed. Only
// protocol messages reach `out`.
void serve(Server& server, std::istream& in, std::ostream& out);

// `vorrel mcp [--allow-write]`: the exit status.
int run(platform::Services& services, bool allow_write, std::istream& in, std::ostream& out,
        std::ostream& err);

inline constexpr std::string_view latest_revision = "2025-11-25";

} // namespace vorrel::mcp
