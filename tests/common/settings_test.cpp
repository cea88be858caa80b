/*
 * Tests ParseSettings, which turns the text of integracao.ini into a Settings with defaults for
 * absent keys, and ReadSettings, which reads that file from a folder. Parsing tolerates a UTF-8
 * byte order mark, CRLF line ends, comment and blank lines, surrounding spaces and any key case.
 * Each numeric key is checked against a fixed range. A bad line throws an Exception whose message
 * names the file, the 1-based line and the key or value at fault.
 */
#include "common/settings.h"

#include <gtest/gtest.h>

#include "common/exception.h"
#include "tests/support/expect_throw_message.h"
#include "tests/support/temp_dir.h"

namespace quorvel::common {
namespace {

TEST(Settings, EmptyTextGivesTheDefaults) {
    const Settings settings = ParseSettings("", "integracao.ini");
    EXPECT_EQ(settings.PastaLogs, "");
    EXPECT_EQ(settings.DiasLogs, 30);
    EXPECT_EQ(settings.RequisicoesSimultaneas, 1);
    EXPECT_EQ(settings.LimiteTransacaoLonga, 480);
    EXPECT_EQ(settings.IntervaloMinutos, 10);
}

TEST(Settings, ReadsKeysAroundCommentsBlanksAndWindowsLineEnds) {
    // Keys appear in varied case with spaces around them. Comment lines start with "#" or ";",
    // even when indented. Spaces inside a value survive while those around it are trimmed, and
    // each trailing CR is dropped.
    const Settings settings = ParseSettings(
        "\xEF\xBB\xBF# log files\r\n"
        "\r\n"
        "  ; kept a week\r\n"
        "  diaslogs =  7 \r\n"
        "PastaLogs= /var/log/quorvel dir \r\n"
        "requisicoessimultaneas= 8\r\n"
        "intervalominutos=1\r\n",
        "integracao.ini");
    EXPECT_EQ(settings.RequisicoesSimultaneas, 8);
    EXPECT_EQ(settings.DiasLogs, 7);
    EXPECT_EQ(settings.PastaLogs, "/var/log/quorvel dir");
    EXPECT_EQ(settings.IntervaloMinutos, 1);
    EXPECT_EQ(ParseSettings("IntervaloMinutos=20", "x").IntervaloMinutos, 20);
    EXPECT_EQ(ParseSettings("DiasLogs=0", "x").DiasLogs, 0);
    EXPECT_EQ(ParseSettings("DiasLogs=36500", "x").DiasLogs, 36500);
    EXPECT_EQ(ParseSettings("RequisicoesSimultaneas=1", "x").RequisicoesSimultaneas, 1);
    EXPECT_EQ(ParseSettings("RequisicoesSimultaneas=16", "x").RequisicoesSimultaneas, 16);
    EXPECT_EQ(ParseSettings("LimiteTransacaoLonga=1", "x").LimiteTransacaoLonga, 1);
    EXPECT_EQ(ParseSettings("limitetransacaolonga = 10080", "x").LimiteTransacaoLonga, 10080);
}

TEST(Settings, BadLinesAreErrorsNamingTheFileLineAndKey) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    const Case cases[] = {
        {"DiasLogs=30\nPastaLog=/tmp\n", "/etc/q/integracao.ini, line 2: unknown key \"PastaLog\""},
        {"[geral]\n", "/etc/q/integracao.ini, line 1: \"[geral]\" is not a key=value line"},
        {"\nDiasLogs=30\ndiaslogs=2\n",
         "/etc/q/integracao.ini, line 3: key \"DiasLogs\" is set a second time"},
        {"DiasLogs=abc",
         "/etc/q/integracao.ini, line 1: \"abc\" is not a valid DiasLogs (expected a whole "
         "number of days from 0 (keep every file) to 36500)"},
        {"DiasLogs=-1",
         "/etc/q/integracao.ini, line 1: \"-1\" is not a valid DiasLogs (expected a whole "
         "number of days from 0 (keep every file) to 36500)"},
        {"DiasLogs=",
         "/etc/q/integracao.ini, line 1: \"\" is not a valid DiasLogs (expected a whole "
         "number of days from 0 (keep every file) to 36500)"},
        {"DiasLogs=7 days",
         "/etc/q/integracao.ini, line 1: \"7 days\" is not a valid DiasLogs (expected a "
         "whole number of days from 0 (keep every file) to 36500)"},
        {"DiasLogs=36501",
         "/etc/q/integracao.ini, line 1: \"36501\" is not a valid DiasLogs (expected a "
         "whole number of days from 0 (keep every file) to 36500)"},
        {"RequisicoesSimultaneas=0",
         "/etc/q/integracao.ini, line 1: \"0\" is not a valid RequisicoesSimultaneas (expected a "
         "whole number of requests from 1 (one at a time) to 16)"},
        {"RequisicoesSimultaneas=17",
         "/etc/q/integracao.ini, line 1: \"17\" is not a valid RequisicoesSimultaneas (expected a "
         "whole number of requests from 1 (one at a time) to 16)"},
        {"RequisicoesSimultaneas=oito",
         "/etc/q/integracao.ini, line 1: \"oito\" is not a valid RequisicoesSimultaneas (expected a "
         "whole number of requests from 1 (one at a time) to 16)"},
        {"RequisicoesSimultaneas=",
         "/etc/q/integracao.ini, line 1: \"\" is not a valid RequisicoesSimultaneas (expected a "
         "whole number of requests from 1 (one at a time) to 16)"},
        {"LimiteTransacaoLonga=0",
         "/etc/q/integracao.ini, line 1: \"0\" is not a valid LimiteTransacaoLonga (expected a whole "
         "number of minutes from 1 to 10080 (a week))"},
        {"LimiteTransacaoLonga=10081",
         "/etc/q/integracao.ini, line 1: \"10081\" is not a valid LimiteTransacaoLonga (expected a whole "
         "number of minutes from 1 to 10080 (a week))"},
        {"LimiteTransacaoLonga=8h",
         "/etc/q/integracao.ini, line 1: \"8h\" is not a valid LimiteTransacaoLonga (expected a whole "
         "number of minutes from 1 to 10080 (a week))"},
        {"IntervaloMinutos=0",
         "/etc/q/integracao.ini, line 1: \"0\" is not a valid IntervaloMinutos (expected a "
         "whole number of minutes from 1 to 20)"},
        {"IntervaloMinutos=21",
         "/etc/q/integracao.ini, line 1: \"21\" is not a valid IntervaloMinutos (expected a "
         "whole number of minutes from 1 to 20)"},
        {"IntervaloMinutos=0.5",
         "/etc/q/integracao.ini, line 1: \"0.5\" is not a valid IntervaloMinutos (expected a "
         "whole number of minutes from 1 to 20)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_THROW_MESSAGE(ParseSettings(c.Text, "/etc/q/integracao.ini"), Exception, c.Message);
    }
}

TEST(Settings, MissingFileGivesTheDefaultsAndAPresentOneIsRead) {
    test_support::TempDir folder;
    // With no integracao.ini in the folder, the defaults come back instead of an error.
    EXPECT_EQ(ReadSettings(folder.Folder()).DiasLogs, 30);

    folder.WriteFile("integracao.ini", "DiasLogs=12\n");
    EXPECT_EQ(ReadSettings(folder.Folder()).DiasLogs, 12);

    // WriteFile replaces the earlier file, so this read sees only the unknown key.
    folder.WriteFile("integracao.ini", "Dias=12\n");
    // The message names the full path of the file, not just its name.
    EXPECT_THROW_MESSAGE(ReadSettings(folder.Folder()), Exception,
                         folder.File("integracao.ini") + ", line 1: unknown key \"Dias\"");
}

}  // namespace
}  // namespace quorvel::common
