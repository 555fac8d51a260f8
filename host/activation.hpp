#pragma once

#include <QByteArray>

class QWidget;

namespace vorrel::host {

// Brings a top-level window to the front with the keyboard focus, as when the user picks it. Asked for
// by another start of the program, so there is no input event of this process whose time the desktop
// would accept as the user's: on X11 the request goes out as a pager's, with the current time. On X11 the
// asking start's startup id (DESKTOP_STARTUP_ID), when there is one, is completed.
void bring_to_front(QWidget& window, QByteArray const& startup_id = {});

} // namespace vorrel::host
