#pragma once

#include "common/exception.h"

namespace quorvel::data {

// A failure reported by Firebird; the message is its formatted status text.
class DatabaseError : public common::Exception {
public:
    using common::Exception::Exception;
};

}  // namespace quorvel::data
