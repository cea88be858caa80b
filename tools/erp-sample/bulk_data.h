#pragma once

#include <string>
#include <vector>

#include "tools/erp-sample/sample_size.h"

namespace quorvel::erp_sample {

// One statement of the sample, with what it fills for the progress report.
struct SampleStatement {
    std::string Label;
    std::string Sql;
};

// The rows that grow with the sample size, each table filled by one statement that runs
// inside the database: restaurant controls, persons, products, orders, their items, the
// orders' totals and their closings, in that order (totals and closings read the items).
// Every value is a function of the row number, so the same size gives the same database.
// Rows carry explicit modification times, so the session must keep written values (QRV_KEEP).
std::vector<SampleStatement> BulkStatements(const SampleSize& size);

}  // namespace quorvel::erp_sample
