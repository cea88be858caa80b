/*
 * Builds a program folder by running the erp-sample tool through the shell, then writes the
 * database.ini that points at the database file it made.
 */
#include "tests/support/sample_program_folder.h"

#include <cstdlib>
#include <stdexcept>

namespace quorvel::test_support {

SampleProgramFolder::SampleProgramFolder(const std::string& erpSample, int size, const std::string& url,
                                         const std::string& login, const std::string& password) {
    // Each argument goes in single quotes for the shell, and the tool's standard output is
    // discarded, so only its exit status counts.
    const std::string command = "'" + erpSample + "' --out '" + DatabaseFile() + "' --size " +
                                std::to_string(size) + " --url '" + url + "' --login '" + login +
                                "' --password '" + password + "' >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    // Written only after the tool succeeded, with CR LF line ends.
    dir_.WriteFile(
        "database.ini",
        "DriverName=Interbase\r\nDatabase=" + DatabaseFile() +
            "\r\nRoleName=RoleName\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\nServerCharSet=\r\n"
            "SQLDialect=3\r\nErrorResourceFile=\r\nLocaleCode=0000\r\nBlobSize=-1\r\nCommitRetain=False\r\n"
            "WaitOnLocks=True\r\nInterbase TransIsolation=ReadCommited\r\nTrim Char=False\r\n");
}

}  // namespace quorvel::test_support
