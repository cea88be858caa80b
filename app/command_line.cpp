#include "app/command_line.h"

#include <cstring>

namespace quorvel::app {

bool IsShowSwitch(int argc, const char* const* argv) {
    return argc > 1 && argv[1] != nullptr && std::strcmp(argv[1], "-show") == 0;
}

}  // namespace quorvel::app
