// Fuzzes the command table as the bridge drives it: the input is a command name, a line feed and the
// command's JSON argument text. Every command runs against fake services (no program is started, the file
// dialog answers two fixed files) in a throw-away home that is rebuilt before each input, so an input's
// outcome never depends on the ones before it.

#include "commands/command_table.hpp"
#include "fuzz/scratch.hpp"
#include "platform/text.hpp"
#include "tests/support/fakes.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vorrel::commands::Json;

struct World {
    fs::path home = vorrel::fuzz::scratch_folder() / "home";
    fs::path pristine = vorrel::fuzz::scratch_folder() / "pristine";
    fs::path working_folder = vorrel::fuzz::scratch_folder() / "cwd";
    fs::path own_folder = fs::current_path();
    vorrel::testing::FakeEnvironment environment;
    vorrel::testing::FakeClock clock;
    vorrel::testing::RecordingProcessStarter processes;
    vorrel::testing::FakeFilePicker file_picker;
    vorrel::platform::Services services{environment, clock, processes, file_picker};
    // Folders (parents first) and files of the home each input starts from.
    std::vector<fs::path> pristine_folders;
    std::vector<std::pair<fs::path, std::string>> pristine_files;
    bool dirty = true;

    World() {
        environment.values["HOME"] = home.string();
        // Derived data (the search index) outside the home, which the inputs compare and rebuild.
        environment.values["XDG_CACHE_HOME"] = (vorrel::fuzz::scratch_folder() / "cache").string();
        clock.seconds = 1700000100;
        fs::path const picks = vorrel::fuzz::scratch_folder() / "picks";
        vorrel::testing::write_all(picks / "photo.jpg", "\xff\xd8\xff\xe0 not really a photo");
        vorrel::testing::write_all(picks / "notes.txt", "notes\n");
        file_picker.answer = {picks / "photo.jpg", picks / "notes.txt"};
        build_pristine();
        dirty = true;
    }

    // One vorrel with something in every store, made through the commands themselves and kept in memory
    // as the picture each input starts from.
    void build_pristine() {
        std::string const arm = "/Projects/Vorrels/arm";
        std::string const calls[][2] = {
            {"create_vorrel", R"({"name":"Arm","kind":"CAD"})"},
            {"save_start_here",
             R"({"path":")" + arm +
                 R"(","goal":"Lift 2 kg","stage":"Frame","problem":"Wobble",)"
                 R"("constraints":"Cheap","nextAction":"### Active\n- [High] Cut plates\n### Completed\n"})"},
            {"select_and_copy_media", R"({"path":")" + arm + R"(","category":"Build"})"},
            {"create_session", R"({"path":")" + arm +
                                   R"(","title":"Frame cut","sessionType":"Build / Assembly",)"
                                   R"("fields":[{"label":"What I Built","value":"Frame"}],"media":[]})"},
            {"generate_context_pack", R"({"path":")" + arm + R"("})"},
        };
        fs::remove_all(home);
        for (auto const& [name, arguments] : calls)
            if (auto const answer = execute(name, arguments); !answer || !succeeded(*answer))
                throw std::runtime_error("building the fuzz workspace failed at " + name);
        for (auto const& entry : fs::recursive_directory_iterator(home)) {
            if (entry.is_directory())
                pristine_folders.push_back(entry.path());
            else
                pristine_files.emplace_back(entry.path(), vorrel::testing::read_all(entry.path()));
        }
    }

    // Rebuilding the home costs far more than most commands, so it is done only after a command that may
    // have changed it, with plain system calls.
    void reset() {
        processes.started.clear();
        file_picker.titles.clear();
        if (!dirty)
            return;
        fs::remove_all(home);
        fs::remove_all(working_folder);
        ::mkdir(home.c_str(), 0755);
        ::mkdir(working_folder.c_str(), 0755);
        for (auto const& folder : pristine_folders)
            ::mkdir(folder.c_str(), 0755);
        for (auto const& [file, bytes] : pristine_files) {
            int const fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                std::abort();
            ::close(fd);
        }
        dirty = false;
    }

    // Paths of the input are taken as paths inside the throw-away home, so no input reaches the machine's
    // own files: an absolute path is put under it, and a path that climbs with ".." (which could leave it)
    // makes the input unusable. The tool commands trim white space around a path first, so a path counts as
    // absolute when its trimmed text is.
    bool confine(Json& value) const {
        if (value.is_array()) {
            for (auto& element : value)
                if (!confine(element))
                    return false;
        } else if (value.is_object()) {
            for (auto& [key, member] : value.items()) {
                if ((key == "path" || key == "folder") && member.is_string()) {
                    std::string text = member.get<std::string>();
                    std::string_view const trimmed = vorrel::text::trim(text);
                    for (std::string_view form : {std::string_view(text), trimmed})
                        for (auto const& part : fs::path(form))
                            if (part == "..")
                                return false;
                    if (trimmed.starts_with('/'))
                        member = text.insert(static_cast<std::size_t>(trimmed.data() - text.data()),
                                             home.string());
                } else if (!confine(member)) {
                    return false;
                }
            }
        }
        return true;
    }

    static bool succeeded(Json const& envelope) {
        return envelope.is_object() && envelope.value("ok", false) == true;
    }

    // The command as the bridge would run it, its paths confined, and the envelope it sends, read back;
    // nothing when the input is unusable.
    std::optional<Json> execute(std::string_view name, std::string arguments) {
        Json parsed = Json::parse(arguments, nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object()) {
            if (!confine(parsed))
                return std::nullopt;
            arguments = parsed.dump(-1, ' ', false, Json::error_handler_t::replace);
        }
        return run(name, arguments);
    }

    Json run(std::string_view name, std::string_view arguments) {
        // Only the commands that only read leave the home as it was.
        auto const* command = vorrel::commands::find_signature(name);
        if (command && command->access != vorrel::commands::Access::Read)
            dirty = true;
        // Relative paths land in a folder of the home too, whatever the fuzzer's own working folder is.
        fs::create_directories(working_folder);
        if (::chdir(working_folder.c_str()) != 0)
            std::abort();
        std::string const sent = vorrel::commands::call_envelope(services, name, arguments);
        if (::chdir(own_folder.c_str()) != 0)
            std::abort();
        return Json::parse(sent, nullptr, false);
    }
};

World& world() {
    static World instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    World& w = world();
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    auto const newline = input.find('\n');
    if (newline == std::string_view::npos)
        return -1;
    std::string_view const name = input.substr(0, newline);
    w.reset();
    auto const executed = w.execute(name, std::string(input.substr(newline + 1)));
    if (!executed)
        return -1;
    Json const& envelope = *executed;

    // Whatever the input, the answer is one envelope the page can read: a value or one error text.
    if (envelope.is_discarded() || !envelope.is_object() || !envelope.contains("ok") ||
        !envelope["ok"].is_boolean() ||
        (envelope["ok"].get<bool>() ? !envelope.contains("value") : !envelope["error"].is_string()))
        std::abort();
    return 0;
}
