#include "platform/witness.hpp"

namespace vorrel::platform {

// Windows has no witness socket yet: every search there compares the files with its index, as without a
// desktop program running.
std::optional<std::filesystem::path> witness_address(Environment const&) {
    return std::nullopt;
}

std::unique_ptr<WitnessServer> WitnessServer::start(Environment const&, ChangeWitness const&) {
    return nullptr;
}

RemoteWitness::RemoteWitness(Environment const& environment) : m_address(witness_address(environment)) {}

std::optional<ChangeMark> RemoteWitness::changes_seen(std::filesystem::path const&) const {
    return std::nullopt;
}

} // namespace vorrel::platform
