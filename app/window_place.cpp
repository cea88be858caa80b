/*
 * Chooses, reads and writes the log window's place. PlaceOnScreen keeps a remembered place only if
 * it still lies wholly on the screen after its size is clamped to the screen and the minimum;
 * otherwise it centres the preferred size. ReadWindowPlace and WriteWindowPlace share a single
 * line of four integers: left, top, width, height.
 */
#include "app/window_place.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/atomic_file.h"

namespace quorvel::app {

namespace {

// Edges that touch the screen's edges still count as inside.
bool Inside(const WindowPlace& place, const WindowPlace& screen) {
    return place.Left >= screen.Left && place.Top >= screen.Top &&
           place.Left + place.Width <= screen.Left + screen.Width &&
           place.Top + place.Height <= screen.Top + screen.Height;
}

}  // namespace

WindowPlace PlaceOnScreen(const std::optional<WindowPlace>& remembered, const WindowPlace& preferred,
                          const WindowPlace& minimum, const WindowPlace& screen) {
    if (remembered && remembered->Width > 0 && remembered->Height > 0) {
        WindowPlace place = *remembered;
        // Example: a remembered 2500x900 at left 100 on a 1920x1080 screen at 0,0 shrinks to 1920
        // wide. Since 100 plus 1920 overshoots, the window is centred instead. The minimum wins
        // over a smaller screen.
        place.Width = std::max(minimum.Width, std::min(place.Width, screen.Width));
        place.Height = std::max(minimum.Height, std::min(place.Height, screen.Height));
        if (Inside(place, screen)) return place;
    }
    // A first opening leaves a tenth of the screen around the window, for its frame and title.
    WindowPlace place;
    place.Width = std::max(minimum.Width, std::min(preferred.Width, screen.Width * 9 / 10));
    place.Height = std::max(minimum.Height, std::min(preferred.Height, screen.Height * 9 / 10));
    // Example: 1000x700 preferred on a 1280x720 screen gives 1000x648, at left 140 and top 36.
    place.Left = screen.Left + (screen.Width - place.Width) / 2;
    place.Top = screen.Top + (screen.Height - place.Height) / 2;
    return place;
}

std::optional<WindowPlace> ReadWindowPlace(const std::string& path) {
    std::ifstream file(path);
    WindowPlace place;
    std::string rest;
    // A missing file, fewer than four integers or any token after the fourth all reject the file.
    if (!(file >> place.Left >> place.Top >> place.Width >> place.Height) || (file >> rest))
        return std::nullopt;
    if (place.Width <= 0 || place.Height <= 0) return std::nullopt;
    return place;
}

void WriteWindowPlace(const std::string& path, const WindowPlace& place) {
    std::ostringstream text;
    // Writes the same order and separators that ReadWindowPlace expects.
    text << place.Left << ' ' << place.Top << ' ' << place.Width << ' ' << place.Height << '\n';
    common::WriteFileAtomically(path, text.str());
}

}  // namespace quorvel::app
