#pragma once

#include <string>
#include <vector>

#include "data/connection.h"
#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::soak {

// What the service holds set against the database once clean cycles have sent everything.
struct Findings {
    long Lost = 0;         // rows still waiting to be created, and mappings naming no record of the service
    long Stale = 0;        // records of the service without their row's latest value
    long MappedTwice = 0;  // keys with more than one mapping row
    long Duplicated = 0;   // records of the service that no mapping names
    long Named = 0;        // keys the program named as possible duplicates
    long Unnamed = 0;      // duplicates beyond the keys named for their table
    std::vector<std::string> Details;  // one line per fault found, for the reader
};

// logFolder holds the program's daily log files, whose duplicate warnings are read.
Findings Compare(const standin::BalcoraStandin& service, data::Connection& db, const std::string& logFolder);

}  // namespace quorvel::soak
