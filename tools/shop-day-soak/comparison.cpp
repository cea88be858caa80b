#include "tools/shop-day-soak/comparison.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "catalogue/catalogo.h"
#include "catalogue/member_name.h"
#include "common/code_page.h"
#include "common/date_time.h"
#include "data/cursor.h"
#include "integration/pass_selects.h"

namespace quorvel::soak {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Fetches every row into one reused buffer and converts each field with AsString. The cursor is
// closed after the last fetch.
Rows Query(data::Connection& db, const std::string& sql) {
    std::unique_ptr<data::Cursor> cursor = db.OpenCursor(sql);
    std::vector<data::Field> row = cursor->EmptyRow();
    Rows rows;
    while (cursor->Fetch(row)) {
        std::vector<std::string> values;
        for (const data::Field& field : row) values.push_back(field.AsString());
        rows.push_back(std::move(values));
    }
    cursor->Close();
    return rows;
}

// The keys named per table by the warnings of the daily logs (UTF-8 files).
std::map<std::string, std::set<std::string>> NamedKeys(const std::string& logFolder) {
    static const std::string Warning = "Poss\xC3\xADvel duplicidade no Balcora: ";
    std::map<std::string, std::set<std::string>> named;
    // A missing log folder means no named keys, so every duplicate is counted as unnamed.
    if (!std::filesystem::is_directory(logFolder)) return named;
    for (const auto& file : std::filesystem::directory_iterator(logFolder)) {
        std::ifstream in(file.path());
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find(Warning);
            if (at == std::string::npos) continue;
            // The text after the prefix is read as "<table> <key> ...". For example, "PESSOA
            // 70000001 x" gives key 70000001 under PESSOA. With no second blank, the key runs to
            // the end of the line, and the set keeps a repeated key once.
            const std::string rest = line.substr(at + Warning.size());
            const auto blank = rest.find(' ');
            const auto end = rest.find(' ', blank + 1);
            if (blank == std::string::npos) continue;
            named[rest.substr(0, blank)].insert(rest.substr(blank + 1, end - blank - 1));
        }
    }
    return named;
}

// A column of each table whose every change must reach the service.
const std::map<std::string, std::string> WatchedColumn = {
    {"PRODUTO", "PRO_DESCRICAO"}, {"PESSOA", "PES_NOME"}, {"PEDVENDA", "PEDV_STATUS"}};

}  // namespace

Findings Compare(const standin::BalcoraStandin& service, data::Connection& db, const std::string& logFolder) {
    Findings found;
    const auto named = NamedKeys(logFolder);
    // The upper bound is a day after now, and the lower bound below is DateTime::Zero.
    const common::DateTime until =
        common::DateTime::FromTotalSeconds(common::DateTime::LocalNow().TotalSeconds() + 24 * 3600);
    for (const auto& entity : catalogue::Catalogo()) {
        const auto records = service.Records(entity.Resource);
        // Rows the program still has to create were never delivered.
        const Rows waiting = Query(db, integration::SelectInclusoes(entity, common::DateTime::Zero(), until));
        found.Lost += static_cast<long>(waiting.size());
        if (!waiting.empty())
            found.Details.push_back(entity.Tabela + ": " + std::to_string(waiting.size()) +
                                    " row(s) never created");

        std::map<int, std::string> mapped;  // remote identifier -> local key
        for (const auto& row :
             Query(db, "SELECT ID, CODIGO FROM INTEGRACAO WHERE TABELA = '" + entity.Tabela + "'"))
            mapped[std::stoi(row[0])] = row[1];
        for (const auto& [id, key] : mapped) {
            if (records.count(id) != 0) continue;
            ++found.Lost;
            found.Details.push_back(entity.Tabela + " " + key + ": mapped to id " + std::to_string(id) +
                                    ", which the service does not hold");
        }
        long duplicated = 0;
        for (const auto& record : records)
            if (mapped.count(record.first) == 0) ++duplicated;
        const auto namedHere = named.find(entity.Tabela);
        const long namedCount = namedHere == named.end() ? 0 : static_cast<long>(namedHere->second.size());
        found.Duplicated += duplicated;
        found.Named += namedCount;
        // Only duplicates beyond the named keys are reported. For example, 3 duplicated and 2
        // named add 1 to Unnamed.
        if (duplicated > namedCount) {
            found.Unnamed += duplicated - namedCount;
            found.Details.push_back(entity.Tabela + ": " + std::to_string(duplicated) +
                                    " record(s) created twice, " + std::to_string(namedCount) +
                                    " key(s) named");
        }

        const auto watched = WatchedColumn.find(entity.Tabela);
        if (watched == WatchedColumn.end()) continue;
        const std::string member = catalogue::NomeMembro(watched->second);
        for (const auto& row : Query(db, "SELECT I.ID, T." + watched->second + " FROM " + entity.Tabela +
                                             " T JOIN INTEGRACAO I ON I.TABELA = '" + entity.Tabela +
                                             "' AND I.CODIGO = T." + entity.KeyColumn)) {
            const auto record = records.find(std::stoi(row[0]));
            if (record == records.end()) continue;  // counted as lost above
            // The database value is Windows-1252 text, converted to UTF-8 before it is compared. A
            // missing member on the service side reads as an empty string.
            const std::string expected = common::Cp1252ToUtf8(row[1]);
            const std::string held = record->second.value(member, std::string());
            if (held == expected) continue;
            ++found.Stale;
            found.Details.push_back(entity.Tabela + " id " + row[0] + ": the service holds \"" + held +
                                    "\", the database \"" + expected + "\"");
        }
    }
    // Each group of rows sharing a table and a local key counts once, with its number of mapping
    // rows in the detail line.
    for (const auto& row : Query(
             db,
             "SELECT TABELA, CODIGO, COUNT(*) FROM INTEGRACAO GROUP BY TABELA, CODIGO HAVING COUNT(*) > 1")) {
        ++found.MappedTwice;
        found.Details.push_back(row[0] + " " + row[1] + ": " + row[2] + " mapping rows");
    }
    return found;
}

}  // namespace quorvel::soak
