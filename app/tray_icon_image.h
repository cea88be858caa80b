#pragma once

#include <QIcon>

namespace quorvel::app {

// The program's 32 x 32 icon, drawn at run time so the program carries no image files.
QIcon TrayIconImage();

}  // namespace quorvel::app
