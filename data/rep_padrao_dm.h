#pragma once

#include <string>
#include <vector>

namespace quorvel::data {

class SqlQuery;

// Base of the two data modules. Holds the plain query objects a module owns, in ownership
// order, and runs the creation step every module shares.
class TrepPadraoDm {
public:
    explicit TrepPadraoDm(std::string programFolder);
    virtual ~TrepPadraoDm();
    TrepPadraoDm(const TrepPadraoDm&) = delete;
    TrepPadraoDm& operator=(const TrepPadraoDm&) = delete;

    // The base creation step: with "fb25.txt" in the program folder, every plain query object
    // of the module gets catalogue queries off. A module without a creation handler of its own
    // calls it from its constructor; the access module calls it from its own handler.
    void DataModuleCreate();

    const std::vector<SqlQuery*>& QueryObjects() const { return queries_; }

protected:
    // Registers a plain query object owned by the module (call in ownership order).
    void OwnQuery(SqlQuery& query) { queries_.push_back(&query); }
    const std::string& BaseProgramFolder() const { return programFolder_; }

private:
    std::string programFolder_;
    std::vector<SqlQuery*> queries_;
};

}  // namespace quorvel::data
