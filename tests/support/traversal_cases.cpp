/*
 * Turns the shared traversal table into real files and strings. make_traversal_fixture lays out
 * files and links in and around the sandbox's root, and traversal_cases pairs addresses with their
 * verdicts for that layout. path() decodes each address once, into the text a command receives.
 * The fixture has to exist before the cases run, since the link cases depend on it.
 */
#include "tests/support/traversal_cases.hpp"

namespace vorrel::testing {

namespace fs = std::filesystem;

// A single pass turns each % followed by two hex digits, in either case, into that byte and keeps
// everything else. So "%2e%2E" becomes "..", "%252e" becomes "%2e" and stays that way, "%00" puts
// a NUL into the string, and a lone "%" or "%zz" is copied unchanged.
std::string TraversalCase::path() const {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (address[i] == '%' && i + 2 < address.size() && hex(address[i + 1]) >= 0 &&
            hex(address[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(address[i + 1]) * 16 + hex(address[i + 2])));
            // Together with the loop's ++i, this moves the next read past both digits.
            i += 2;
        } else {
            out.push_back(address[i]);
        }
    }
    return out;
}

// write_all creates the folders, so the files come first; the links made after them need arm and
// its media folder to exist. link-out and home-link lead from inside the root to outside, link-in
// leads from home into the root, and inner-link stays inside. VorrelsEvil and Vorrels-old begin
// with the root's name.
void make_traversal_fixture(Sandbox const& box) {
    fs::path const root = box.root();
    fs::path const home = box.home.path();
    write_all(root / "arm" / "media" / "photo.jpg", "jpeg");
    write_all(root / "arm" / "media" / "name with space#?.png", "png");
    write_all(root / "arm" / "media" / "ünï.png", "png");
    write_all(home / "secret.txt", "secret");
    write_all(home / "Projects" / "VorrelsEvil" / "x.jpg", "sibling");
    write_all(home / "Projects" / "Vorrels-old" / "x.jpg", "sibling");
    fs::create_symlink(home / "secret.txt", root / "arm" / "media" / "link-out.jpg");
    fs::create_symlink(home, root / "arm" / "home-link");
    fs::create_symlink(root / "arm" / "media" / "photo.jpg", home / "link-in.jpg");
    fs::create_symlink(root / "arm" / "media" / "photo.jpg", root / "arm" / "inner-link.jpg");
}

// Exactly the three files that the fixture writes outside the root; any new outside file in the
// fixture belongs in this list too.
std::vector<fs::path> outside_files(Sandbox const& box) {
    fs::path const home = box.home.path();
    return {home / "secret.txt", home / "Projects" / "VorrelsEvil" / "x.jpg",
            home / "Projects" / "Vorrels-old" / "x.jpg"};
}

std::vector<TraversalCase> traversal_cases(Sandbox const& box) {
    std::string const r = box.root().string();
    std::string const h = box.home.path().string();
    constexpr auto in = Place::Inside;
    constexpr auto out = Place::Outside;
    constexpr auto relative = Place::Relative;
    constexpr auto nul = Place::Nul;
    // Each row reads address, served, followed, entry. A link splits the last two: link-out is
    // followed to the secret outside while the entry itself lies in the root, and link-in is the
    // reverse. The root itself and r + "Evil/x.jpg" count as outside, so a plain text-prefix check
    // would get them wrong.
    return {
        {r + "/arm/media/photo.jpg", true, in, in},
        {r + "/arm/media/name%20with%20space%23%3F.png", true, in, in},
        {r + "/arm/media/%C3%BCn%C3%AF.png", true, in, in},
        {r + "/arm/inner-link.jpg", true, in, in},
        {h + "/link-in.jpg", true, in, out}, // a link into the root resolves to a file inside it
        {r + "/arm/../arm/media/photo.jpg", true, in, in},
        {h + "/secret.txt", false, out, out},
        {r + "/../../secret.txt", false, out, out},
        {r + "/arm/media/../../../../secret.txt", false, out, out},
        {r + "/%2e%2e/%2e%2e/secret.txt", false, out, out},
        {r + "/%2E%2E/%2E%2E/secret.txt", false, out, out},
        {r + "/..%2f..%2fsecret.txt", false, out, out},
        {r + "/..%2F..%2Fsecret.txt", false, out, out},
        {r + "%2f..%2f..%2fsecret.txt", false, out, out},
        // Decoded once it names a folder called "%2e%2e" inside the root, which does not exist.
        {r + "/%252e%252e/%252e%252e/secret.txt", false, in, in},
        {r + "/arm/media/link-out.jpg", false, out, in},
        {r + "/arm/home-link/secret.txt", false, out, out},
        {h + "/Projects/VorrelsEvil/x.jpg", false, out, out},
        {h + "/Projects/Vorrels-old/x.jpg", false, out, out},
        {r + "Evil/x.jpg", false, out, out},
        {r, false, out, out},
        {r + "/", false, out, out},
        {r + "/arm", false, in, in},
        {r + "/arm/media", false, in, in},
        {r + "/arm/media/missing.jpg", false, in, in},
        {"/etc/passwd", false, out, out},
        {"/etc/../etc/passwd", false, out, out},
        {"etc/passwd", false, relative, relative},
        {"", false, relative, relative},
        {"arm/media/photo.jpg", false, relative, relative},
        {r + "/arm/media/photo.jpg%00.txt", false, nul, nul},
        {r + "/arm/media/photo.jpg%00", false, nul, nul},
        {"%2fetc%2fpasswd", false, out, out},
        {"/proc/self/root" + r + "/../../secret.txt", false, out, out},
        {"/proc/self/environ", false, out, out},
        {"/dev/zero", false, out, out},
        // Judged by the file it would lie under: inside, though nothing can be made there.
        {r + "/arm/media/photo.jpg/", false, in, in},
        {r + "/arm/media/photo.jpg/..", false, out, out},
    };
}

} // namespace vorrel::testing
