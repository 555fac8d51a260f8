#pragma once

#include <QString>

namespace vorrel::host {

// Connects the page to its bridge object; the page waits on window.__vorrelBridge.
QString bridge_bootstrap_script();

// Hands qualifying link clicks to the shell's open-URL operation (which the permission set refuses).
QString link_opener_script();

} // namespace vorrel::host
