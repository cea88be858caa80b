#pragma once

class QApplication;

namespace quorvel::app {

// The process's one GUI application object on the given platform plugin, created on first use.
QApplication& GuiApplication(const char* platform);

}  // namespace quorvel::app
