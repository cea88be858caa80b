#pragma once

class QApplication;

namespace quorvel::app {

// The tray program's settings of its application object: the icon, and a program that goes on
// when its last window closes (the window is usually hidden, and dismissing a box must not end
// it). No application display name is set: the window system would append it to every window
// title, and the notice boxes are captioned "Aviso" exactly; the main window and the message
// dialog carry the application title themselves.
void SetUpWindowedApplication(QApplication& application);

}  // namespace quorvel::app
