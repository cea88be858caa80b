#pragma once

#include <string>

#include "tests/support/fresh_database.h"
#include "tests/support/temp_dir.h"
#include "tools/balcora-standin/balcora_standin.h"

namespace quorvel::app {

// A program folder whose database.ini names a fresh ERP database, and a running stand-in
// service. The general-parameter record holds the stand-in's URL, a valid login and password
// and no token; the record itself and two payment means wait to be created.
class ShellTestBed {
public:
    ShellTestBed();

    std::string Folder() const { return folder_.Folder(); }
    std::string File(const std::string& name) const { return folder_.File(name); }
    // Writes a file into the program folder (replacing it).
    void WriteFile(const std::string& name, const std::string& content) const {
        folder_.WriteFile(name, content);
    }
    // Sets one PAR_GERAL column to NULL.
    void ClearSetting(const std::string& column);

    test_support::FreshDatabase Database;
    standin::BalcoraStandin Service;

private:
    test_support::TempDir folder_;
};

}  // namespace quorvel::app
