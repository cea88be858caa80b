#pragma once

#include "rest/json/json_scalars.h"

namespace quorvel::rest {

// The process-wide true, false and null. Parsing hands out these instances, and no tree
// ever frees them (see ValueDeleter).
const _Boolean& SharedTrue();
const _Boolean& SharedFalse();
const _NULL& SharedNull();

bool IsSharedValue(const TZAbstractObject* value);

}  // namespace quorvel::rest
