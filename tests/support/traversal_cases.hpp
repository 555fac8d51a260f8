#pragma once

// The traversal cases of the workspace scope, shared by the tests of the rule itself, of the asset scheme
// and of every command that takes a path: one fixture, one table, the same verdicts everywhere.

#include "tests/support/fakes.hpp"

#include <string>
#include <vector>

namespace vorrel::testing {

// Where a path lies once the system has resolved it.
enum class Place {
    Inside,   // inside the real workspace root
    Outside,  // anywhere else, the root itself included
    Relative, // not an absolute path
    Nul,      // holds a NUL character, which no path can
};

struct TraversalCase {
    std::string address;      // the path of an asset:// address, percent-encoded as the page would send it
    bool served;              // whether the asset scheme serves it
    Place followed;           // where the path lies, every link followed
    Place entry;              // where the entry itself lies, a link in the last place not followed (deleting)
    std::string path() const; // the address decoded: the text a command receives
};

// Builds the fixture in the sandbox: files and links inside the root, a secret and look-alike siblings
// outside it.
void make_traversal_fixture(Sandbox const& box);

// The cases for that fixture; every outside file they could reach is one of `outside_files`.
std::vector<TraversalCase> traversal_cases(Sandbox const& box);
std::vector<std::filesystem::path> outside_files(Sandbox const& box);

} // namespace vorrel::testing
