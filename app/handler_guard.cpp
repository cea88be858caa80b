#include "app/handler_guard.h"

#include <exception>

#include "common/exception.h"

namespace quorvel::app {

namespace {

void ShowSafely(ErrorDisplay& display, const std::string& text) noexcept {
    try {
        display.ShowError(text);
    } catch (...) {
        // The display itself failed (out of memory, closed stream); there is no one left to tell.
    }
}

}  // namespace

bool RunGuarded(ErrorDisplay& display, const std::function<void()>& handler) noexcept {
    try {
        handler();
        return true;
    } catch (const common::SilentAbort&) {
    } catch (const common::Exception& error) {
        ShowSafely(display, error.Message());
    } catch (const std::exception& error) {
        ShowSafely(display, error.what());
    } catch (...) {
        ShowSafely(display, "Unknown error");
    }
    return false;
}

}  // namespace quorvel::app
