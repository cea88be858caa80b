#pragma once

namespace quorvel::app {

// Whether a window system can be reached, decided without starting one (a GUI application
// object aborts the process when there is none): QT_QPA_PLATFORM set, or WAYLAND_DISPLAY set,
// or DISPLAY naming an X server that accepts a connection.
bool DisplayAvailable();

}  // namespace quorvel::app
