#include "tools/launch.hpp"
