#pragma once

#include <string_view>
#include <vector>

namespace quorvel::erp_schema {

// A schema file compiled into the library.
struct EmbeddedSqlFile {
    std::string_view Name;
    std::string_view Text;
};

// The folder's *.sql files in file-name order (generated at configure time).
const std::vector<EmbeddedSqlFile>& EmbeddedSqlFiles();

}  // namespace quorvel::erp_schema
