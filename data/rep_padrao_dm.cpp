/*
 * Runs the creation step shared by the data modules: it switches catalogue queries off on each
 * registered query when a marker file exists.
 */
#include "data/rep_padrao_dm.h"

#include <filesystem>

#include "data/sql_query.h"

namespace quorvel::data {

TrepPadraoDm::TrepPadraoDm(std::string programFolder) : programFolder_(std::move(programFolder)) {}

TrepPadraoDm::~TrepPadraoDm() = default;

void TrepPadraoDm::DataModuleCreate() {
    for (SqlQuery* query : queries_) {
        std::error_code ignored;
        // The marker is checked once per registered query. A filesystem error counts as the file
        // being absent.
        if (std::filesystem::exists(programFolder_ + "fb25.txt", ignored)) query->SetCatalogueQueries(false);
    }
}

}  // namespace quorvel::data
