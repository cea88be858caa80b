#pragma once

#include "common/exception.h"

namespace quorvel::rest {

// Malformed JSON text. The message names the fault and where the tokener stood
// (see JSONTokener::SyntaxError).
class ParseException : public common::Exception {
public:
    using common::Exception::Exception;
};

// RequireMember of a name the object does not hold.
class NoSuchElementException : public common::Exception {
public:
    using common::Exception::Exception;
};

// A member lookup with an empty name.
class NullPointerException : public common::Exception {
public:
    NullPointerException() : common::Exception("Null key") {}
};

// An operation the value's class does not provide. The class name is part of the interface:
// keep its spelling.
class NotImplmentedFeature : public common::Exception {
public:
    NotImplmentedFeature() : common::Exception("Rotina N\xE3o Implementada") {}
};

}  // namespace quorvel::rest
