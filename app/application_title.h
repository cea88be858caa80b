#pragma once

namespace quorvel::app {

// The window caption and the application title (Windows-1252).
inline constexpr const char* ApplicationTitle = "Quorvel: Integra\xE7\xE3o";

}  // namespace quorvel::app
