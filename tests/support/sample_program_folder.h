#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace quorvel::test_support {

// A program folder holding a sample restaurant database made by the erp-sample tool (in a
// process of its own, so that only the code under test attaches to it) and the fourteen-line
// database.ini that points at it. Raises std::runtime_error when the tool fails.
class SampleProgramFolder {
public:
    SampleProgramFolder(const std::string& erpSample, int size, const std::string& url,
                        const std::string& login, const std::string& password);

    // With its trailing '/'.
    std::string Folder() const { return dir_.Folder(); }
    std::string DatabaseFile() const { return dir_.File("erp.fdb"); }
    std::string File(const std::string& name) const { return dir_.File(name); }

private:
    TempDir dir_;
};

}  // namespace quorvel::test_support
