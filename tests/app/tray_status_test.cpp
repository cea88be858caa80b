#include "app/tray_status.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/ciclo_command.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::int64_t End = 1797152400;  // 13/12/2026 09:00:00 UTC

class TrayStatusTest : public ::testing::Test {
protected:
    TrayStatusTest() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

CycleRecord Ended(int exitStatus, std::int32_t errors = 0, std::string lastError = {}) {
    CycleRecord record;
    record.Start = End - 30;
    record.End = End;
    record.ExitStatus = exitStatus;
    record.Errors = errors;
    record.Inserts = 3;
    record.Updates = 7;
    record.LastError = std::move(lastError);
    return record;
}

// A notification for a cycle whose outcome turned to errors or to not running, none for the
// cycles that repeat it, none for a clean cycle.
TEST_F(TrayStatusTest, NotifiesOnlyWhenACycleTurnsToErrorsOrToNotRunning) {
    struct Step {
        CycleRecord record;
        TrayState state;
        const char* notification;  // nullptr: none
        bool critical;
    };
    const Step steps[] = {
        {Ended(CicloClean), TrayState::Clean, nullptr, false},
        {Ended(CicloRecordErrors, 2, "HTTP 500"), TrayState::RecordErrors,
         "Ciclo terminado com 2 registro(s) com erro: HTTP 500", false},
        {Ended(CicloRecordErrors, 5, "HTTP 500"), TrayState::RecordErrors, nullptr, false},
        {Ended(CicloNotRun, 0, "Login recusado"), TrayState::NotRun,
         "O ciclo n\xC3\xA3o p\xC3\xB4"
         "de ser executado: Login recusado",
         true},
        {Ended(CicloNotRun), TrayState::NotRun, nullptr, false},
        {Ended(CicloRecordErrors, 1), TrayState::RecordErrors, "Ciclo terminado com 1 registro(s) com erro",
         false},
        {Ended(CicloClean), TrayState::Clean, nullptr, false},
        {Ended(CicloNotRun), TrayState::NotRun,
         "O ciclo n\xC3\xA3o p\xC3\xB4"
         "de ser executado",
         true},
        // Another instance's cycle is a normal skip: a calm state, nothing to notify, and the
        // outcome it interrupts is not told a second time when it goes on after it.
        {Ended(CicloOtherInstance), TrayState::Skipped, nullptr, false},
        {Ended(CicloNotRun), TrayState::NotRun, nullptr, false},
        {Ended(CicloClean), TrayState::Clean, nullptr, false},
        {Ended(CicloOtherInstance), TrayState::Skipped, nullptr, false},
        {Ended(CicloRecordErrors, 1), TrayState::RecordErrors, "Ciclo terminado com 1 registro(s) com erro",
         false},
        {Ended(CicloClean), TrayState::Clean, nullptr, false},
        // A failure that carries an explanation: what to do comes first, the bare text after it.
        {Ended(CicloNotRun, 0, "A connection (12029)\nExplica\xC3\xA7\xC3\xA3o: Verifique a internet."),
         TrayState::NotRun,
         "Verifique a internet.\nO ciclo n\xC3\xA3o p\xC3\xB4"
         "de ser executado: A connection (12029)",
         true},
    };
    TrayStatus status;
    EXPECT_EQ(status.State(), TrayState::Clean);
    int index = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        status.CycleStarted(End - 30);
        EXPECT_EQ(status.State(), TrayState::Running);
        const auto note = status.CycleEnded(step.record, End + 600);
        EXPECT_EQ(status.State(), step.state);
        if (step.notification == nullptr) {
            EXPECT_FALSE(note.has_value()) << note->Text;
            continue;
        }
        ASSERT_TRUE(note.has_value());
        EXPECT_EQ(note->Title, "Quorvel: Integra\xC3\xA7\xC3\xA3o");
        EXPECT_EQ(note->Text, step.notification);
        EXPECT_EQ(note->Critical, step.critical);
    }
}

TEST_F(TrayStatusTest, ToolTipTellsTheLastCycleItsCountersAndTheNextCycle) {
    TrayStatus status;
    EXPECT_EQ(status.ToolTip(), "Quorvel: Integra\xC3\xA7\xC3\xA3o\nNenhum ciclo terminado ainda");

    status.CycleStarted(End - 30);
    EXPECT_EQ(status.ToolTip(),
              "Quorvel: Integra\xC3\xA7\xC3\xA3o\nNenhum ciclo terminado ainda\n"
              "Ciclo em andamento desde 13/12/2026 08:59:30");

    status.CycleEnded(Ended(CicloClean), End + 600);
    EXPECT_EQ(status.ToolTip(),
              "Quorvel: Integra\xC3\xA7\xC3\xA3o\n\xC3\x9Altimo ciclo: 13/12/2026 09:00:00, sem erros\n"
              "Inserts: 3, Updates: 7, Erros: 0\nPr\xC3\xB3ximo ciclo: 13/12/2026 09:10:00");

    // A running cycle replaces the next cycle's time; the last cycle's lines stay.
    status.CycleStarted(End + 600);
    EXPECT_THAT(status.ToolTip(), HasSubstr("sem erros\nInserts: 3, Updates: 7, Erros: 0\n"
                                            "Ciclo em andamento desde 13/12/2026 09:10:00"));
    EXPECT_THAT(status.ToolTip(), Not(HasSubstr("Pr\xC3\xB3ximo")));

    // The error that ended a cycle, cut to a line and never inside a character; no next cycle
    // when none is scheduled (the program ends).
    std::string longError;
    for (int i = 0; i < 60; ++i) longError += "\xC3\xA7";  // 120 bytes
    longError += "x";
    status.CycleEnded(Ended(CicloNotRun, 0, "a" + longError), std::nullopt);
    EXPECT_EQ(
        status.ToolTip(),
        "Quorvel: Integra\xC3\xA7\xC3\xA3o\n\xC3\x9Altimo ciclo: 13/12/2026 09:00:00, n\xC3\xA3o executado\n"
        "Inserts: 3, Updates: 7, Erros: 0\na" +
            longError.substr(0, 118) + "...");

    // A cycle skipped for another instance's says why, and promises the next one.
    status.CycleEnded(Ended(CicloOtherInstance), End + 600);
    EXPECT_EQ(status.ToolTip(),
              "Quorvel: Integra\xC3\xA7\xC3\xA3o\n\xC3\x9Altimo ciclo: 13/12/2026 09:00:00, ignorado\n"
              "Outra inst\xC3\xA2ncia est\xC3\xA1 sincronizando este banco de dados\n"
              "Pr\xC3\xB3ximo ciclo: 13/12/2026 09:10:00");
    // The explanation of a failure is what the tooltip's last line tells.
    status.CycleEnded(
        Ended(CicloNotRun, 0, "A connection (12029)\nExplica\xC3\xA7\xC3\xA3o: Verifique a internet."),
        std::nullopt);
    EXPECT_THAT(status.ToolTip(), ::testing::EndsWith("Erros: 0\nVerifique a internet."));
}

}  // namespace
}  // namespace quorvel::app
