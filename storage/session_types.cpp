/*
 * Holds the fixed catalogue of session types as constant tables and answers lookups into it. Each
 * type's field names live in their own static array, and the catalogue refers to them through
 * spans. So `session_types` hands out the whole table without building anything, and every pointer
 * `find_session_type` returns stays valid for the whole run. A lookup trims and lowercases the
 * text once, then compares it with each type's id and label in catalogue order.
 */
#include "storage/session_types.hpp"

#include "platform/text.hpp"

namespace vorrel::storage {

namespace {

// Every field list below starts with "Rough Notes" and ends with the type's next-step field, the
// place the header promises to the page's form.
constexpr std::string_view design_cad_fields[] = {
    "Rough Notes",    "Design Objective",  "Part / Assembly Worked On",
    "What I Changed", "Design Constraint", "Issue / Risk Found",
    "Decision Made",  "Next Design Step"};
constexpr std::string_view build_assembly_fields[] = {
    "Rough Notes",   "Build Goal",    "Parts Used",     "Physical Change", "Fit / Alignment Result",
    "Problem Found", "Decision Made", "Next Build Step"};
constexpr std::string_view electronics_wiring_fields[] = {
    "Rough Notes",       "Electrical Goal",     "Components Involved", "Wiring / Power Change",
    "Expected Behavior", "Observed Behavior",   "Failure / Risk",      "Measurements",
    "Decision Made",     "Next Electrical Step"};
constexpr std::string_view software_firmware_fields[] = {
    "Rough Notes", "Code Goal",     "Files / Modules Touched", "What I Changed",
    "Test Result", "Bug / Failure", "Decision Made",           "Next Software Step"};
constexpr std::string_view test_debug_fields[] = {"Rough Notes",
                                                  "Test Goal",
                                                  "Setup",
                                                  "Expected Result",
                                                  "Actual Result",
                                                  "What Failed",
                                                  "Evidence / Observation",
                                                  "Conclusion",
                                                  "Next Test"};
constexpr std::string_view research_planning_fields[] = {
    "Rough Notes",        "Question / Decision Being Researched",
    "Options Considered", "Tradeoffs",
    "Chosen Direction",   "Reasoning",
    "Open Questions",     "Next Action"};
constexpr std::string_view documentation_portfolio_fields[] = {"Rough Notes",
                                                               "Documentation Goal",
                                                               "Material Added",
                                                               "What Needs Cleanup",
                                                               "Portfolio-Relevant Point",
                                                               "Accuracy Risk",
                                                               "Next Documentation Step"};
constexpr std::string_view other_fields[] = {"Rough Notes", "Goal",           "What I Changed", "What Worked",
                                             "What Failed", "Decisions Made", "Next Action"};

// The order here is the page's order, with "other" kept last. Each span takes its length from its
// array, so the lists may differ in size: electronics-wiring has 10 fields,
// documentation-portfolio 7.
constexpr SessionType catalogue[] = {
    {"design-cad", "Design / CAD", "Modeling, geometry, mechanical layout, part design, and CAD iteration.",
     design_cad_fields},
    {"build-assembly", "Build / Assembly",
     "Physical assembly, fabrication, mounting, printed parts, and hands-on build work.",
     build_assembly_fields},
    {"electronics-wiring", "Electronics / Wiring",
     "Power, wiring, soldering, drivers, sensors, boards, and electrical debugging.",
     electronics_wiring_fields},
    {"software-firmware", "Software / Firmware",
     "Code, embedded firmware, app logic, configs, scripts, and software testing.", software_firmware_fields},
    {"test-debug", "Test / Debug",
     "Experiments, failure isolation, measurements, validation, and troubleshooting.", test_debug_fields},
    {"research-planning", "Research / Planning",
     "Architecture decisions, part research, tradeoff analysis, and project planning.",
     research_planning_fields},
    {"documentation-portfolio", "Documentation / Portfolio",
     "Project writeups, website material, photo cleanup, case studies, and presentation.",
     documentation_portfolio_fields},
    {"other", "Other", "Generic fallback for work that does not clearly fit another session type.",
     other_fields},
};

} // namespace

// The span covers the static array itself, all 8 types, so callers may keep it or pointers into
// it.
std::span<SessionType const> session_types() {
    return catalogue;
}

SessionType const* find_session_type(std::string_view text) {
    // Only the input is trimmed; ids and labels carry no surrounding blanks. For example, "  Test
    // / Debug " becomes "test / debug", matches the label of "test-debug", and that type is
    // returned.
    std::string const wanted = vorrel::text::to_lower(vorrel::text::trim(text));
    for (auto const& type : catalogue)
        if (vorrel::text::to_lower(type.id) == wanted || vorrel::text::to_lower(type.label) == wanted)
            return &type;
    // No fallback is chosen here; a caller that wants "Other" for unknown text must pick it
    // itself.
    return nullptr;
}

} // namespace vorrel::storage
