#pragma once

#include <optional>
#include <string>

namespace quorvel::app {

// The name of the file in the state folder that keeps where the log window was last shown.
inline constexpr const char* WindowPlaceFileName = "janela.txt";

// A window's place and size on the desktop, in the window system's device-independent pixels.
struct WindowPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const WindowPlace&) const = default;
};

// Where to show the window on a screen whose free area is `screen`: the remembered place when it
// lies wholly on that screen, shrunk to it when larger; otherwise `preferred`'s size (shrunk to
// nine tenths of the screen, never below `minimum`) centred on it. A remembered place from another, larger
// screen or from a screen that is gone therefore never leaves the window out of reach.
WindowPlace PlaceOnScreen(const std::optional<WindowPlace>& remembered, const WindowPlace& preferred,
                          const WindowPlace& minimum, const WindowPlace& screen);

// The remembered place, or none when the file is missing or does not hold one: losing it only
// centres the window again.
std::optional<WindowPlace> ReadWindowPlace(const std::string& path);
// Replaces the file atomically; raises common::Exception naming it when it cannot be written.
void WriteWindowPlace(const std::string& path, const WindowPlace& place);

}  // namespace quorvel::app
