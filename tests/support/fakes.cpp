#include "tests/support/fakes.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorrel::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vorrel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Tests may take rights away to provoke failures; give them back so everything can go.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied,
                                                    ignored);
         !ignored && it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::optional<std::string> FakeEnvironment::get(std::string_view name) const {
    auto const found = values.find(std::string(name));
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

Result<void> RecordingProcessStarter::start(platform::LaunchSpec const& spec) {
    if (fail_with)
        return Error{*fail_with};
    started.push_back(spec);
    return {};
}

Result<std::vector<fs::path>> FakeFilePicker::pick_files(std::string const& title) {
    titles.push_back(title);
    return answer;
}

std::string read_all(fs::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_all(fs::path const& path, std::string const& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace vorrel::testing
