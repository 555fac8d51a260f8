/*
 * Tests how FreeCAD is found. find_executable_on_path searches a PATH value for one program, and
 * each platform's plans turn the environment into fixed candidate files and search roots.
 * find_freecad asks a lookup for the program names before it walks those places. Fixtures are real
 * files in temporary folders, made executable or not. only_under strips the places that belong to
 * the machine, so only the test's own files can answer.
 */
#include "tests/support/fakes.hpp"
#include "tools/freecad_lookup.hpp"

#include <gtest/gtest.h>

namespace vorrel::tools {

namespace fs = std::filesystem;

namespace {

// Every file is a shell-script stub. Its permissions are replaced, not added to, so a
// non-executable file has only owner read and write.
void make_file(fs::path const& file, bool executable) {
    testing::write_all(file, "#!/bin/sh\n");
    fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
}

// A lookup that never finds a name, so find_freecad can only answer from the places.
std::optional<fs::path> nothing_on_path(std::string const&) {
    return std::nullopt;
}

// The places a platform gives for this environment, without the fixed ones that belong to the machine.
FreeCadPlaces only_under(FreeCadPlaces places, fs::path const& folder) {
    // Candidates are fixed machine paths, such as /usr/bin/freecad, that could find a real
    // installation, so all of them go. A search root stays only when its text starts with
    // folder's, which keeps the roots built from the test's variables.
    places.candidates.clear();
    std::erase_if(places.search_roots,
                  [&](fs::path const& root) { return !root.string().starts_with(folder.string()); });
    return places;
}

} // namespace

TEST(FreeCadLookup, PathSearchTakesTheFirstAbsoluteFolderWithAnExecutable) {
    if (testing::is_windows)
        GTEST_SKIP() << "POSIX's PATH (\":\", execute permission); Windows has its own case below";
    testing::TempFolder temp;
    fs::path const t = temp.path();
    make_file(t / "plain" / "freecad", false);
    fs::create_directories(t / "folder" / "freecad");
    make_file(t / "good" / "freecad", true);
    make_file(t / "later" / "freecad", true);
    make_file(t / "relative" / "freecad", true);

    struct Case {
        std::optional<std::string> path;
        std::optional<fs::path> found;
    };
    std::vector<Case> const cases = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {(t / "plain").string() + ":" + (t / "folder").string(), std::nullopt},
        {(t / "plain").string() + "::" + (t / "good").string() + ":" + (t / "later").string(),
         t / "good" / "freecad"},
        // Empty and relative entries would search the host's own working folder.
        {"relative::.", std::nullopt},
        {"relative:" + (t / "later").string(), t / "later" / "freecad"},
    };
    // The working folder becomes t and holds an executable freecad, and t/relative holds another.
    // If an empty or relative entry were searched these cases would find a file, so expecting
    // nothing shows those entries are skipped. In the fourth case plain lacks the execute bit and
    // the empty entry is skipped, so good answers and later is never reached.
    fs::path const previous = fs::current_path();
    fs::current_path(t);
    make_file(t / "freecad", true);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path.value_or("(unset)"));
        EXPECT_EQ(find_executable_on_path(c.path, "freecad"), c.found);
    }
    // Restores the old working folder for the tests that follow. EXPECT_EQ does not end the test,
    // so this runs even when a case fails.
    fs::current_path(previous);
}

TEST(FreeCadLookup, WindowsPathSearchSplitsOnSemicolonsAndTriesPathext) {
    if (!testing::is_windows)
        GTEST_SKIP() << "the Windows PATH search is built only for Windows";
    testing::TempFolder temp;
    fs::path const t = temp.path();
    fs::create_directories(t / "folder" / "freecad.exe");
    make_file(t / "good" / "freecad.exe", true);
    make_file(t / "later" / "freecad.exe", true);
    make_file(t / "semi;colon" / "freecad.exe", true);
    make_file(t / "scripts" / "freecad.bat", true);
    make_file(t / "relative" / "freecad.exe", true);

    struct Case {
        std::optional<std::string> path;
        std::string name;
        std::optional<std::string> extensions;
        std::optional<fs::path> found;
    };
    std::string const folder = testing::text_of(t / "folder"), good = testing::text_of(t / "good"),
                      later = testing::text_of(t / "later"), semi = testing::text_of(t / "semi;colon"),
                      scripts = testing::text_of(t / "scripts");
    // The expected paths end in .EXE where the file is freecad.exe, so with the default extensions
    // the answer carries the extension as the search spells it. With .BAT;.CMD, good holds no such
    // script, so scripts answers. For the name freecad.exe, scripts holds no such file, so good
    // answers.
    std::vector<Case> const cases = {
        {std::nullopt, "freecad", std::nullopt, std::nullopt},
        {"", "freecad", std::nullopt, std::nullopt},
        // A folder named like the program is no program.
        {folder, "freecad", std::nullopt, std::nullopt},
        {folder + ";;" + good + ";" + later, "freecad", std::nullopt, t / "good" / "freecad.EXE"},
        {"relative;;.;\\relative", "freecad", std::nullopt, std::nullopt},
        // An entry holding a ";" is written in double quotes.
        {"\"" + semi + "\";" + good, "freecad", std::nullopt, t / "semi;colon" / "freecad.EXE"},
        {good + ";" + scripts, "freecad", ".BAT;.CMD", t / "scripts" / "freecad.BAT"},
        {scripts + ";" + good, "freecad.exe", ".BAT", t / "good" / "freecad.exe"},
        {good, "bin\\freecad", std::nullopt, std::nullopt},
    };
    // As on POSIX, a program in the working folder means that skipping the empty and relative
    // entries is what makes them find nothing.
    fs::path const previous = fs::current_path();
    fs::current_path(t);
    make_file(t / "freecad.exe", true);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path.value_or("(unset)") + " " + c.name + " " + c.extensions.value_or("(default)"));
        EXPECT_EQ(find_executable_on_path(c.path, c.name, c.extensions), c.found);
    }
    fs::current_path(previous);
}

TEST(FreeCadLookup, PathNamesComeFirstAndTheFirstHitEndsTheLookup) {
    testing::FakeEnvironment environment;
    struct Case {
        FreeCadPlaces places;
        std::string hit;
        std::vector<std::string> asked;
    };
    std::vector<Case> const cases = {
        {linux_plans().freecad_places(environment), "", {"freecad", "FreeCAD", "freecad-daily"}},
        {linux_plans().freecad_places(environment), "FreeCAD", {"freecad", "FreeCAD"}},
        {windows_plans().freecad_places(environment), "", {"FreeCAD.exe", "freecad.exe"}},
        {windows_plans().freecad_places(environment), "FreeCAD.exe", {"FreeCAD.exe"}},
    };
    // The lookup records every name it is asked and finds only c.hit, under /found. With no hit,
    // every name of the platform is asked in order; a hit stops at that name, so freecad-daily is
    // never asked once FreeCAD answers.
    for (auto const& c : cases) {
        std::vector<std::string> asked;
        auto const found = find_freecad(c.places, [&](std::string const& name) -> std::optional<fs::path> {
            asked.push_back(name);
            if (name == c.hit)
                return fs::path("/found") / name;
            return std::nullopt;
        });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(found, c.hit.empty() ? std::nullopt : std::optional<fs::path>(fs::path("/found") / c.hit));
    }
}

TEST(FreeCadLookup, LinuxPlacesUnderHome) {
    {
        testing::FakeEnvironment environment;
        environment.values["HOME"] = "/home/u";
        // With HOME set, one candidate and two search roots are built under it; without HOME, only
        // /opt remains as a root.
        auto const places = linux_plans().freecad_places(environment);
        EXPECT_EQ(places.candidates,
                  (std::vector<fs::path>{"/usr/bin/freecad", "/usr/local/bin/freecad", "/snap/bin/freecad",
                                         "/var/lib/flatpak/exports/bin/org.freecad.FreeCAD",
                                         "/home/u/.local/share/flatpak/exports/bin/org.freecad.FreeCAD"}));
        EXPECT_EQ(places.search_roots,
                  (std::vector<fs::path>{"/opt", "/home/u/Applications", "/home/u/.local/bin"}));
        environment.values.erase("HOME");
        EXPECT_EQ(linux_plans().freecad_places(environment).search_roots, (std::vector<fs::path>{"/opt"}));
    }
}

TEST(FreeCadLookup, LinuxSearchRootsTakeOnlyExecutables) {
    if (testing::is_windows)
        GTEST_SKIP() << "these cases turn on execute permission, which Windows files do not have";

    struct Case {
        std::string label;
        std::vector<std::pair<std::string, bool>> files; // under HOME; executable or not
        std::string found;                               // under HOME; empty for nothing
    };
    // Each miss in "nothing usable" lacks something the found shapes have. The first two lack the
    // execute bit, cad-tools is not named for FreeCAD, and FreeCAD 0.20 has no bin folder.
    std::vector<Case> const cases = {
        {"a versioned folder",
         {{"Applications/FreeCAD 0.19/bin/freecad", true}},
         "Applications/FreeCAD 0.19/bin/freecad"},
        {"an AppImage",
         {{".local/bin/FreeCAD_1.0.2-conda-Linux-x86_64.AppImage", true}},
         ".local/bin/FreeCAD_1.0.2-conda-Linux-x86_64.AppImage"},
        {"an unpacked AppImage",
         {{"Applications/squashfs-freecad/AppRun", true}},
         "Applications/squashfs-freecad/AppRun"},
        {"the first root wins",
         {{".local/bin/freecad.AppImage", true}, {"Applications/freecad/bin/FreeCAD", true}},
         "Applications/freecad/bin/FreeCAD"},
        {"nothing usable",
         {{"Applications/freecad-notes.txt", false},
          {"Applications/FreeCAD 0.18/bin/freecad", false},
          {"Applications/cad-tools/bin/freecad", true},
          {"Applications/FreeCAD 0.20/freecad", true}},
         ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh home for each case keeps one case's files from answering another. only_under
        // leaves the two roots under HOME, Applications before .local/bin, which is why the
        // Applications file wins in "the first root wins".
        testing::TempFolder home;
        for (auto const& [file, executable] : c.files)
            make_file(home.path() / file, executable);
        testing::FakeEnvironment environment;
        environment.values["HOME"] = home.path().string();
        auto const places = only_under(linux_plans().freecad_places(environment), home.path());
        ASSERT_EQ(places.search_roots.size(), 2u);
        auto const found = find_freecad(places, nothing_on_path);
        if (c.found.empty())
            EXPECT_EQ(found, std::nullopt);
        else
            EXPECT_EQ(found, home.path() / c.found);
    }
}

TEST(FreeCadLookup, WindowsPlacesAndSearchRoots) {
    testing::FakeEnvironment environment;
    environment.values["ProgramFiles"] = "C:\\Program Files";
    environment.values["ProgramFiles(x86)"] = "\xff\xfe";
    // The candidates list the versioned folders newest first, then the unversioned folder, then
    // the one under Program Files (x86).
    auto const places = windows_plans().freecad_places(environment);
    EXPECT_EQ(places.candidates, (std::vector<fs::path>{
                                     "C:\\Program Files\\FreeCAD 1.1\\bin\\FreeCAD.exe",
                                     "C:\\Program Files\\FreeCAD 1.0\\bin\\FreeCAD.exe",
                                     "C:\\Program Files\\FreeCAD 0.22\\bin\\FreeCAD.exe",
                                     "C:\\Program Files\\FreeCAD 0.21\\bin\\FreeCAD.exe",
                                     "C:\\Program Files\\FreeCAD 0.20\\bin\\FreeCAD.exe",
                                     "C:\\Program Files\\FreeCAD\\bin\\FreeCAD.exe",
                                     "C:\\Program Files (x86)\\FreeCAD\\bin\\FreeCAD.exe",
                                 }));
    // A variable that is not valid text is no root.
    EXPECT_EQ(places.search_roots, (std::vector<fs::path>{"C:\\Program Files"}));

    struct Case {
        std::string label;
        std::vector<std::string> files; // under the temporary folder
        std::string found;
    };
    // Where a folder holds both a freecad.exe and one in its bin, the one in the folder wins. A
    // program lying directly in a root, one in a folder not named for FreeCAD, and one under
    // LOCALAPPDATA outside Programs are all passed over.
    std::vector<Case> const cases = {
        {"FreeCAD 0.19 under ProgramFiles",
         {"pf/FreeCAD 0.19/bin/FreeCAD.exe"},
         "pf/FreeCAD 0.19/bin/FreeCAD.exe"},
        {"the folder itself before bin",
         {"pf86/freecad/bin/FreeCAD.exe", "pf86/freecad/freecad.exe"},
         "pf86/freecad/freecad.exe"},
        {"LOCALAPPDATA's Programs",
         {"local/Programs/FreeCAD 1.0/bin/freecad.exe"},
         "local/Programs/FreeCAD 1.0/bin/freecad.exe"},
        {"files and other folders are passed over",
         {"pf/FreeCAD.exe", "pf/Tools/bin/FreeCAD.exe", "local/FreeCAD/FreeCAD.exe"},
         ""},
    };
    // The files are made without the execute bit and are still found, so the Windows plans judge
    // by name alone. The three variables point into the temporary folder, and only_under drops
    // every other place.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        testing::TempFolder temp;
        for (auto const& file : c.files)
            make_file(temp.path() / file, false);
        testing::FakeEnvironment roots;
        roots.values["ProgramFiles"] = (temp.path() / "pf").string();
        roots.values["ProgramFiles(x86)"] = (temp.path() / "pf86").string();
        roots.values["LOCALAPPDATA"] = (temp.path() / "local").string();
        auto const found =
            find_freecad(only_under(windows_plans().freecad_places(roots), temp.path()), nothing_on_path);
        // Windows finds "freecad.exe" under the name it asked for ("FreeCAD.exe"): the same file.
        if (c.found.empty())
            EXPECT_EQ(found, std::nullopt);
        else
            EXPECT_TRUE(found && fs::equivalent(*found, temp.path() / c.found)) << found.value_or("(none)");
    }
}

} // namespace vorrel::tools
