#pragma once

namespace quorvel::integration {

// A request to end the running cycle early, asked by the passes between rows only: the row
// being sent finishes with its exchange and its mapping write, then the cycle ends. The table
// it was in and every later one keep their integration time, so the next cycle offers their
// rows again and none is counted twice. Requested() may be called from the cycle's thread while
// another thread or a signal handler makes the request.
class CycleStop {
public:
    virtual ~CycleStop() = default;
    virtual bool Requested() const = 0;
};

}  // namespace quorvel::integration
