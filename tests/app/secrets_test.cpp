// The database password, the service password and the session tokens stay out of everything the
// program writes for people: standard output and error, the daily log files, status.json and the
// SQL trace - also when a login fails and its box shows the service's answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "app/ciclo_command.h"
#include "tests/app/shell_test_bed.h"
#include "tests/support/fresh_database.h"
#include "tests/support/scoped_current_directory.h"
#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Every text the run left for people, by name.
std::vector<std::pair<std::string, std::string>> WrittenTexts(const ShellTestBed& bed, const std::string& out,
                                                              const std::string& err) {
    std::vector<std::pair<std::string, std::string>> texts{{"standard output", out}, {"standard error", err}};
    for (const char* name : {"status.json", "sqlMonitor.txt"})
        texts.emplace_back(name, test_support::ReadFile(bed.File(name)));
    std::error_code none;  // no log folder when no line was logged
    for (const auto& entry : std::filesystem::directory_iterator(bed.File("logs"), none))
        texts.emplace_back(entry.path().filename().string(), test_support::ReadFile(entry.path().string()));
    return texts;
}

TEST(Secrets, NeverReachOutputLogFilesStatusOrTheSqlTrace) {
    struct Case {
        const char* name;
        void (*arrange)(ShellTestBed& bed);
        int status;
    };
    const Case cases[] = {
        // The token is refused once, so a second session starts in the middle of the cycle.
        {"cycle with a renewed token", [](ShellTestBed& bed) { bed.Service.ExpireTokensAfter(1); },
         CicloClean},
        {"refused login", [](ShellTestBed& bed) { bed.Service.FailLogins(true); }, CicloNotRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellTestBed bed;
        bed.WriteFile("debugsql.txt", "");
        c.arrange(bed);
        std::ostringstream out;
        std::ostringstream err;
        {
            const test_support::ScopedCurrentDirectory inFolder(bed.Folder());  // where the trace goes
            EXPECT_EQ(RunCicloCommand(ProgramFolders::Portable(bed.Folder()), out, err), c.status);
        }

        std::set<std::string> secrets{"segredo", test_support::FreshDatabase::Password()};
        for (const auto& request : bed.Service.Requests()) {
            const std::string authorization = request.Header("Authorization");
            if (authorization.starts_with("Bearer ")) secrets.insert(authorization.substr(7));
        }
        if (c.status == CicloClean) {
            EXPECT_GE(secrets.size(), 4u);  // both passwords and two tokens
        }

        const auto texts = WrittenTexts(bed, out.str(), err.str());
        EXPECT_THAT(texts[3].second, HasSubstr("PAR_GERAL"));  // the trace is on and holds statements
        EXPECT_THAT(texts[2].second, HasSubstr("\"exitStatus\""));
        // The refused login's box, with the service's answer, is on standard error.
        if (c.status == CicloNotRun) {
            EXPECT_THAT(err.str(), HasSubstr("Aviso: "));
        }
        for (const auto& [name, text] : texts) {
            SCOPED_TRACE(name);
            for (const std::string& secret : secrets) EXPECT_THAT(text, Not(HasSubstr(secret)));
        }
    }
}

}  // namespace
}  // namespace quorvel::app
