#pragma once

#include "platform/services.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorrel::platform {

// A running desktop program watches the vorrels its windows show; other processes of the same user (the
// command-line program, the protocol server) ask it over a local socket whether anything changed, so a
// search need not compare every file with its index when nothing did.

// A mark as text, and back: "WATCHER:CHANGES" in hexadecimal. Nothing for anything else.
std::string mark_text(ChangeMark mark);
std::optional<ChangeMark> mark_from_text(std::string_view text);

// The socket: in the user's runtime folder ($XDG_RUNTIME_DIR, which must be the user's own and closed to
// everyone else), named after the cache folder, since processes that share a cache share the search indexes
// the answers are about. Nothing without such a folder, or where the system has no such sockets.
std::optional<std::filesystem::path> witness_address(Environment const& environment);

// Answers other processes' questions with what `witness` says, on a thread of its own, until destroyed.
// Only processes of the same user are answered.
class WitnessServer {
  public:
    virtual ~WitnessServer() = default;
    // Nothing when there is no address, or another program answers there already.
    static std::unique_ptr<WitnessServer> start(Environment const& environment, ChangeWitness const& witness);
};

// The witness of the program answering at the address, asked anew each time; nothing when none answers
// within a moment.
class RemoteWitness final : public ChangeWitness {
  public:
    explicit RemoteWitness(Environment const& environment);
    std::optional<ChangeMark> changes_seen(std::filesystem::path const& folder) const override;

  private:
    std::optional<std::filesystem::path> m_address;
};

} // namespace vorrel::platform
