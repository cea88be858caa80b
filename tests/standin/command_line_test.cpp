/*
 * Tests of ParseCommandLine: one full argument list is read field by field into
 * CommandLine.Options and DumpSummary, a minimal list shows the defaults, and a table of bad lists
 * must each raise std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/balcora-standin/command_line.h"

namespace quorvel::standin {
namespace {

TEST(CommandLineTest, ReadsEveryOption) {
    // Each option's value is the argument right after it, and --account may be repeated, one entry
    // per occurrence. The first account's password holds a colon, so the split into email and
    // password happens at the first colon only.
    const std::vector<std::string> arguments{"--port",
                                             "8443",
                                             "--cert",
                                             "c.pem",
                                             "--key",
                                             "k.pem",
                                             "--account",
                                             "a@loja.com.br:se:nha",
                                             "--account",
                                             "b@loja.com.br:x",
                                             "--token-lifetime",
                                             "60",
                                             "--id-base",
                                             "5000",
                                             "--dump-summary"};
    // Parsing is a pure call on a vector of strings, so no process or program name is involved.
    const CommandLine parsed = ParseCommandLine(arguments);
    EXPECT_EQ(parsed.Options.Port, 8443);
    EXPECT_EQ(parsed.Options.CertFile, "c.pem");
    EXPECT_EQ(parsed.Options.KeyFile, "k.pem");
    ASSERT_EQ(parsed.Options.Accounts.size(), 2u);
    EXPECT_EQ(parsed.Options.Accounts[0].Email, "a@loja.com.br");
    EXPECT_EQ(parsed.Options.Accounts[0].Password, "se:nha") << "the password runs from the first colon on";
    EXPECT_EQ(parsed.Options.Accounts[1].Password, "x");
    // The bare number given to --token-lifetime is read as seconds.
    EXPECT_EQ(parsed.Options.TokenLifetime, std::chrono::seconds(60));
    EXPECT_EQ(parsed.Options.IdBase, 5000);
    // --dump-summary is a flag that takes no value.
    EXPECT_TRUE(parsed.DumpSummary);
}

// A single account is the smallest list that parses. The test name ties port 0 to a free port and
// an empty CertFile to plain HTTP.
TEST(CommandLineTest, DefaultsToAFreePortAndPlainHttp) {
    const CommandLine parsed = ParseCommandLine(std::vector<std::string>{"--account", "a@b:c"});
    EXPECT_EQ(parsed.Options.Port, 0);
    EXPECT_TRUE(parsed.Options.CertFile.empty());
    EXPECT_FALSE(parsed.DumpSummary);
}

TEST(CommandLineTest, RejectsBadArguments) {
    // The first two cases have no --account. The rest each carry one valid account, so the other
    // argument is what makes them fail: an out-of-range, non-numeric or missing port value, a zero
    // lifetime, a negative id base, a --cert given without --key, or an unknown option.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"--port", "0"},
        {"--account", "sem-senha"},
        {"--account", ":senha"},
        {"--account", "a@b:"},
        {"--account", "a@b:c", "--port", "70000"},
        {"--account", "a@b:c", "--port", "80x"},
        {"--account", "a@b:c", "--port"},
        {"--account", "a@b:c", "--token-lifetime", "0"},
        {"--account", "a@b:c", "--id-base", "-1"},
        {"--account", "a@b:c", "--cert", "c.pem"},
        {"--account", "a@b:c", "--verbose", "1"},
    };
    for (const auto& arguments : cases) {
        std::string joined;
        // Joining the arguments lets SCOPED_TRACE name the failing case, since EXPECT_THROW alone
        // would not show which list passed.
        for (const auto& argument : arguments) joined += argument + " ";
        SCOPED_TRACE(joined);
        EXPECT_THROW(ParseCommandLine(arguments), std::invalid_argument);
    }
}

}  // namespace
}  // namespace quorvel::standin
