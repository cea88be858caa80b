/*
 * Tests the command-line side of quorvel-ciclo. ParseCicloOptions turns argv into an action plus
 * the --explain arguments, and throws UsageError with a message for a line it cannot use.
 * CicloUsage gives the help text, and the version helpers come from command_line.h. The last test
 * combines the parsed --como-root with RootRefusal, which answers with refusal text or an empty
 * string.
 */
#include "app/ciclo_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/command_line.h"
#include "app/run_as_root.h"
#include "tests/support/expect_throw_message.h"

namespace quorvel::app {
namespace {

using Action = CicloOptions::Action;

// args is taken by value, so prepending the program name as argv[0] (the parser expects argv as
// main receives it) leaves the caller's list untouched.
CicloOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quorvel-ciclo");
    return ParseCicloOptions(static_cast<int>(args.size()), args.data());
}

TEST(CicloOptions, EachOptionSelectsItsAction) {
    struct Case {
        std::vector<const char*> args;
        Action todo;
    };
    const Case cases[] = {
        {{}, Action::RunCycle},
        {{"--help"}, Action::Help},
        {{"--version"}, Action::Version},
        {{"--dry-run"}, Action::DryRun},
        {{"--explain", "PEDVENDA", "12"}, Action::Explain},
        {{"--reconhecer"}, Action::Acknowledge},
    };
    for (const Case& c : cases) {
        // An empty argument list is traced as "none", since there is no first argument to show.
        SCOPED_TRACE(c.args.empty() ? "none" : c.args[0]);
        EXPECT_EQ(Parse(c.args).Todo, c.todo);
    }
}

TEST(CicloOptions, ExplainTakesTheTableAndKeyAsGiven) {
    // The table keeps its lower case and the key keeps its leading zeros: nothing is normalised.
    const CicloOptions options = Parse({"--explain", "pedvenda_item", "0012"});
    EXPECT_EQ(options.Table, "pedvenda_item");
    EXPECT_EQ(options.Key, "0012");
}

TEST(CicloOptions, UnusableCommandLinesSayWhy) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // Single-dash forms are unknown options, a bare word is an unexpected argument, and two
    // actions cannot be combined, even when both are the same. --explain takes exactly two words:
    // one is too few, and a third is reported as unexpected.
    const Case cases[] = {
        {{"--verbose"}, "unknown option '--verbose'"},
        {{"-show"}, "unknown option '-show'"},
        {{"-h"}, "unknown option '-h'"},
        {{"ERP.FDB"}, "unexpected argument 'ERP.FDB'"},
        {{"--help", "--version"}, "--help and --version cannot be combined"},
        {{"--version", "--version"}, "--version and --version cannot be combined"},
        {{"--explain", "PEDVENDA"}, "--explain needs TABLE KEY"},
        {{"--explain", "PEDVENDA", "12", "13"}, "unexpected argument '13'"},
        {{"--dry-run", "--status"}, "--dry-run and --status cannot be combined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_THROW_MESSAGE(Parse(c.args), UsageError, c.message);
    }
}

TEST(CicloOptions, HelpListsEveryOptionAndTheExitStatuses) {
    const std::string usage = CicloUsage();
    EXPECT_THAT(usage, ::testing::StartsWith("Usage: quorvel-ciclo [OPTION]...\n"));
    EXPECT_THAT(usage, ::testing::HasSubstr("  --help                print this help and exit\n"));
    EXPECT_THAT(usage,
                ::testing::HasSubstr("  --version             print the program's version and exit\n"));
    EXPECT_THAT(usage, ::testing::HasSubstr("  2  the cycle could not run"));
    EXPECT_THAT(usage,
                ::testing::HasSubstr("\n  --reconhecer          acknowledge the possible duplicates at the "
                                     "service (see Status below) and exit\n"));
    EXPECT_THAT(usage, ::testing::HasSubstr(
                           "\n  --explain TABLE KEY   print what the next cycle would do with one record, "
                           "and why\n"));
}

TEST(CommandLine, VersionOnlyAsTheExactFirstArgument) {
    const char* const versionFirst[] = {"quorvel-integracao", "--version"};
    // --version counts only as argv[1] and only as the exact word. A later position or a longer
    // word such as --versions is not taken.
    const char* const versionSecond[] = {"quorvel-integracao", "-show", "--version"};
    const char* const versionPrefix[] = {"quorvel-integracao", "--versions"};
    EXPECT_TRUE(IsVersionSwitch(2, versionFirst));
    EXPECT_FALSE(IsVersionSwitch(3, versionSecond));
    EXPECT_FALSE(IsVersionSwitch(2, versionPrefix));
    // The same argv that is a version switch is not a show switch.
    EXPECT_FALSE(IsShowSwitch(2, versionFirst));
    EXPECT_THAT(VersionLine("quorvel-ciclo"),
                ::testing::MatchesRegex("quorvel-ciclo [0-9]+\\.[0-9]+\\.[0-9]+"));
}

}  // namespace
}  // namespace quorvel::app

namespace quorvel::app {
namespace {

// Root on an installed system would leave root's files where the service's user must write.
TEST(CicloOptions, RootIsRefusedAnInstalledCycleUnlessComoRootIsGiven) {
    // The installed layout has separate configuration and state folders and true as its third
    // field. Portable keeps everything in one folder.
    const ProgramFolders installed{"/etc/quorvel-integracao/", "/var/lib/quorvel-integracao/", true};
    const ProgramFolders portable = ProgramFolders::Portable("/opt/quorvel/");
    struct Case {
        const char* name;
        // A reference is enough here, because both layouts are locals that outlive the cases
        // array.
        const ProgramFolders& folders;
        bool root;
        std::vector<const char*> args;
        bool refused;
    };
    // Only root on the installed layout without --como-root is refused; a portable folder accepts
    // root.
    const Case cases[] = {
        {"root, installed", installed, true, {}, true},
        {"root, installed, --como-root", installed, true, {"--como-root"}, false},
        {"service user, installed", installed, false, {}, false},
        {"root, portable folder", portable, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> args = c.args;
        args.insert(args.begin(), "quorvel-ciclo");
        const CicloOptions options = ParseCicloOptions(static_cast<int>(args.size()), args.data());
        // --como-root is a modifier and leaves the action at RunCycle.
        EXPECT_EQ(options.Todo, CicloOptions::Action::RunCycle);
        // An empty string means the run may go ahead. A refusal names the runuser command line to
        // use instead.
        const std::string refusal = RootRefusal(c.folders, c.root, options.ComoRoot);
        if (c.refused)
            EXPECT_THAT(refusal, ::testing::HasSubstr("runuser -u quorvel -- quorvel-ciclo"));
        else
            EXPECT_EQ(refusal, "");
    }
}

}  // namespace
}  // namespace quorvel::app
