#pragma once

#include <QIcon>

#include "app/tray_status.h"

namespace quorvel::app {

// The program's icon in one of the tray's states (app/icons/tray-*.svg, built into the
// program), rendered at the sizes tray hosts and window decorations ask for. The clean state's
// is the program's own icon.
QIcon TrayIconImage(TrayState state = TrayState::Clean);

}  // namespace quorvel::app
