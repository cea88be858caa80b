#pragma once

#include <functional>

#include "app/error_display.h"

namespace quorvel::app {

// Runs an event handler the way the event dispatcher does: the silent abort ends it without a
// word, any other error ends it and its text goes to the error display. Nothing escapes.
// Returns true when the handler ran to its end.
bool RunGuarded(ErrorDisplay& display, const std::function<void()>& handler) noexcept;

}  // namespace quorvel::app
