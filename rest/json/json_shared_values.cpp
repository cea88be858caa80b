#include "rest/json/json_shared_values.h"

namespace quorvel::rest {

namespace {

// Constant-initialised, so they exist before any code runs and their addresses stay valid
// for comparison even while other static objects are being destroyed at exit.
constinit const _Boolean sharedTrue(true);
constinit const _Boolean sharedFalse(false);
constinit const _NULL sharedNull;

}  // namespace

const _Boolean& SharedTrue() {
    return sharedTrue;
}
const _Boolean& SharedFalse() {
    return sharedFalse;
}
const _NULL& SharedNull() {
    return sharedNull;
}

bool IsSharedValue(const TZAbstractObject* value) {
    return value == &sharedTrue || value == &sharedFalse || value == &sharedNull;
}

}  // namespace quorvel::rest
