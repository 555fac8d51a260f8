/*
 * Lets one desktop process answer, over a Unix stream socket in the user's runtime folder, whether
 * a folder changed, and lets other processes ask. WitnessServer::start binds the address unless a
 * server already answers there, and SocketServer's thread replies to one "changes PATH" line per
 * client with "mark W:C" or "none". RemoteWitness connects anew for each question, and both sides
 * refuse a peer of another effective user.
 */
#include "platform/witness.hpp"

#include "platform/descriptor.posix.hpp"
#include "platform/folders.hpp"
#include "platform/fs.hpp"
#include "platform/text.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vorrel::platform {

namespace fs = std::filesystem;

namespace {

// One line each way: the client sends request_word, the path and a new line; the server replies
// with mark_word and mark_text's form, or with none_answer.
constexpr std::string_view request_word = "changes ";
constexpr std::string_view mark_word = "mark ";
constexpr std::string_view none_answer = "none\n";
// A path and the word: anything longer is not a request.
constexpr std::size_t longest_request = 8192;
// The desktop program answers at once; a question unanswered by then is searched as without it.
constexpr int answer_ms = 1000;
// A client that sends its question slower than this is dropped, so it cannot hold up the others.
constexpr int question_ms = 500;

// Fails when the path and its NUL would not fit in sun_path; witness_address checks this, so later
// callers dereference directly.
std::optional<sockaddr_un> socket_address(fs::path const& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string const& text = path.native();
    if (text.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// Invalid when nobody accepts at the address, which start uses to detect a server already running.
Descriptor connected(sockaddr_un const& address) {
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return fd;
    int result;
    do
        result = ::connect(fd.get(), reinterpret_cast<sockaddr const*>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    return result == 0 ? std::move(fd) : Descriptor();
}

bool same_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // A peer running as another effective user is refused, as is one whose credentials cannot be
    // read.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Reads up to the first new line, within `ms` in all; nothing on a close, a time-out or a longer line.
std::optional<std::string> read_line(int fd, std::size_t longest, int ms) {
    // One deadline for the whole line: each poll waits only the time left, truncated to whole
    // milliseconds.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string line;
    char buffer[512];
    for (;;) {
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            return std::nullopt;
        pollfd wait{fd, POLLIN, 0};
        int const ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        ssize_t const got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        line.append(buffer, static_cast<std::size_t>(got));
        // Bytes after the first new line are dropped; a connection carries one line each way.
        if (auto const end = line.find('\n'); end != std::string::npos) {
            line.resize(end);
            return line;
        }
        // Checked only while no new line has come, so at most longest plus one buffer is held.
        if (line.size() > longest)
            return std::nullopt;
    }
}

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a vanished peer a failed send rather than a SIGPIPE; short sends
        // continue with the rest.
        ssize_t const sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

class SocketServer final : public WitnessServer {
  public:
    // m_thread is declared last, so serve starts only once every other member is set.
    SocketServer(ChangeWitness const& witness, fs::path address, struct stat made, Descriptor listening,
                 Descriptor wake_read, Descriptor wake_write)
        : m_witness(witness), m_address(std::move(address)), m_made(made), m_listening(std::move(listening)),
          m_wake_read(std::move(wake_read)), m_wake_write(std::move(wake_write)),
          m_thread([this] { serve(); }) {}

    // The byte wakes serve's poll so join need not wait for a client.
    ~SocketServer() override {
        char const stop = 's';
        ssize_t ignored = ::write(m_wake_write.get(), &stop, 1);
        (void)ignored;
        m_thread.join();
        // Removed only while it is still this server's: a later program may have put its own in its place.
        struct stat now {};
        if (::lstat(m_address.c_str(), &now) == 0 && now.st_dev == m_made.st_dev &&
            now.st_ino == m_made.st_ino)
            ::unlink(m_address.c_str());
    }

  private:
    void serve() {
        for (;;) {
            pollfd waits[2] = {{m_listening.get(), POLLIN, 0}, {m_wake_read.get(), POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Any event on the wake pipe, its hang-up included, ends the thread.
            if (waits[1].revents != 0)
                return;
            if ((waits[0].revents & POLLIN) == 0)
                continue;
            // Clients are answered one at a time here, which is why question_ms cuts off a slow
            // one.
            Descriptor client(::accept4(m_listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client)
                answer(client.get());
        }
    }

    void answer(int client) {
        // A refused or malformed client gets no reply line, which RemoteWitness reads as no
        // answer.
        if (!same_user(client))
            return;
        auto const line = read_line(client, longest_request, question_ms);
        if (!line || !line->starts_with(request_word))
            return;
        std::string_view const folder = std::string_view(*line).substr(request_word.size());
        auto const mark = m_witness.changes_seen(path_from_utf8(folder));
        if (mark)
            send_all(client, std::string(mark_word) + mark_text(*mark) + "\n");
        else
            send_all(client, none_answer);
    }

    ChangeWitness const& m_witness;
    fs::path m_address;
    struct stat m_made;
    Descriptor m_listening;
    Descriptor m_wake_read;
    Descriptor m_wake_write;
    std::thread m_thread;
};

} // namespace

std::optional<fs::path> witness_address(Environment const& environment) {
    auto const runtime = environment.get("XDG_RUNTIME_DIR");
    // Must be set, valid text and absolute.
    if (!runtime || runtime->empty() || !text::is_valid_utf8(*runtime) || runtime->front() != '/')
        return std::nullopt;
    // Anyone who could put a socket in the folder could answer for the desktop program.
    struct stat folder {};
    // The folder must be a directory owned by this effective user, with no permission bits for
    // group or others.
    if (::stat(runtime->c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid() ||
        (folder.st_mode & 077) != 0)
        return std::nullopt;
    auto const cache = cache_folder(environment);
    if (!cache)
        return std::nullopt;
    // Named by the digest of the cache folder's path, so servers for different caches use
    // different sockets.
    fs::path address = path_from_utf8(*runtime) /
                       ("project-vorrel-witness-" + text::hex_digest(utf8_of(*cache)) + ".socket");
    if (!socket_address(address))
        return std::nullopt;
    return address;
}

std::unique_ptr<WitnessServer> WitnessServer::start(Environment const& environment,
                                                    ChangeWitness const& witness) {
    auto const address = witness_address(environment);
    if (!address)
        return nullptr;
    auto const where = *socket_address(*address);
    if (connected(where))
        return nullptr;
    // Left by a program that ended without removing it.
    struct stat left {};
    // lstat, so a link at the address is neither followed nor removed.
    if (::lstat(address->c_str(), &left) == 0 && S_ISSOCK(left.st_mode))
        ::unlink(address->c_str());

    Descriptor listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listening || ::bind(listening.get(), reinterpret_cast<sockaddr const*>(&where), sizeof where) != 0)
        return nullptr;
    struct stat made {};
    // chmod leaves the new socket to its owner; lstat records what the destructor compares.
    if (::chmod(address->c_str(), 0600) != 0 || ::lstat(address->c_str(), &made) != 0 ||
        ::listen(listening.get(), 16) != 0) {
        ::unlink(address->c_str());
        return nullptr;
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::unlink(address->c_str());
        return nullptr;
    }
    return std::make_unique<SocketServer>(witness, *address, made, std::move(listening), Descriptor(wake[0]),
                                          Descriptor(wake[1]));
}

RemoteWitness::RemoteWitness(Environment const& environment) : m_address(witness_address(environment)) {}

std::optional<ChangeMark> RemoteWitness::changes_seen(fs::path const& folder) const {
    std::string const& path = folder.native();
    // A new line would end the request early, so such a folder is never asked about.
    if (!m_address || path.find('\n') != std::string::npos)
        return std::nullopt;
    auto const fd = connected(*socket_address(*m_address));
    if (!fd || !same_user(fd.get()))
        return std::nullopt;
    if (!send_all(fd.get(), std::string(request_word) + path + "\n"))
        return std::nullopt;
    auto const line = read_line(fd.get(), 128, answer_ms);
    // "none", any other reply, and a mark that does not parse all give nothing.
    if (!line || !line->starts_with(mark_word))
        return std::nullopt;
    return mark_from_text(std::string_view(*line).substr(mark_word.size()));
}

} // namespace vorrel::platform
