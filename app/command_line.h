#pragma once

namespace quorvel::app {

// True when the first argument is exactly "-show" (byte for byte); later arguments never count.
bool IsShowSwitch(int argc, const char* const* argv);

}  // namespace quorvel::app
