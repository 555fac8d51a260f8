/*
 * Makes the Windows launch plans this build's host plans.
 */
#include "tools/launch_plans.hpp"

namespace vorrel::tools {

LaunchPlans const& host_plans() {
    return windows_plans();
}

} // namespace vorrel::tools
