#pragma once

#include <string>

namespace quorvel::standin {

// Makes the service answer Status with Body instead of doing its work, for requests with this
// method whose first path segment is Resource ("moedas", "sessions", ...).
struct InjectedFault {
    std::string Method;
    std::string Resource;
    int Status = 500;
    // Matching requests served normally before the first failure (Skip = 2 fails the third).
    int Skip = 0;
    // Matching requests that then fail; the fault is dropped afterwards.
    int Times = 1;
    std::string Body = "{\"erro\":\"falha simulada\"}";
};

}  // namespace quorvel::standin
