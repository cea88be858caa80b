#pragma once

#include <string>

namespace quorvel::app {

// The application's default error display: shows the text of an error that escaped an event
// handler (the silent abort never reaches it).
class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;
    virtual void ShowError(const std::string& text) = 0;
};

}  // namespace quorvel::app
