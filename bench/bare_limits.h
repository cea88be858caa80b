#pragma once

#include <string>

namespace quorvel::bench {

struct BareHttpResult {
    double seconds = 0;
    long requests = 0;
    long posts = 0;
    long bodyBytes = 0;
};

// Sends every request of a capture file again, in order, over one kept-alive libcurl handle
// whose fixed options are set once: the cost of the exchanges alone.
BareHttpResult SendCapturedRequests(const std::string& captureFile, const std::string& baseUrl);

// Inserts `count` mapping rows into INTEGRACAO of the database, one autocommitted statement
// each, as the insert pass writes them: the cost of the database writes alone. Seconds.
double InsertMappingRows(const std::string& database, long count);

}  // namespace quorvel::bench
