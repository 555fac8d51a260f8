/*
 * Reads the system clock as whole seconds or milliseconds since its epoch; duration_cast truncates
 * toward zero.
 */
#include "platform/services.hpp"

#include <chrono>

namespace vorrel::platform {

std::int64_t SystemClock::now_seconds() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::now_milliseconds() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace vorrel::platform
