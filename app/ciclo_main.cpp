/*
 * This is the entry point of the console program. It parses the command line, then either answers
 * one of the one-shot actions (help, version, status report, acknowledgement, dry run or
 * explanation, readiness check) with its own exit code, or runs one cycle. For a cycle, standard
 * error is wrapped for the service journal when it is one. The root check may then refuse the run.
 * Otherwise RunCicloCommand does the work inside RunGuarded, whose notices go to standard error.
 * Whichever path runs, its status becomes the process's exit status.
 */
#include <unistd.h>

#include <iostream>
#include <optional>

#include "app/box_notices.h"
#include "app/ciclo_command.h"
#include "app/ciclo_options.h"
#include "app/ciclo_questions.h"
#include "app/command_line.h"
#include "app/cycle_journal.h"
#include "app/display_text.h"
#include "app/handler_guard.h"
#include "app/journal_stream.h"
#include "app/program_folder.h"
#include "app/run_as_root.h"
#include "app/status_file.h"
#include "app/stream_presenter.h"
#include "app/verificacao.h"
#include "catalogue/catalogo.h"

int main(int argc, char** argv) {
    using namespace quorvel::app;
    CicloOptions options;
    try {
        options = ParseCicloOptions(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "quorvel-ciclo: " << error.Message() << "\nTry 'quorvel-ciclo --help'.\n";
        // A malformed command line exits with CicloNotRun (2), the code the usage text gives for a
        // wrong command line.
        return CicloNotRun;
    }
    switch (options.Todo) {
        case CicloOptions::Action::Help: std::cout << CicloUsage(); return CicloClean;
        case CicloOptions::Action::Version:
            std::cout << VersionLine("quorvel-ciclo") << '\n';
            return CicloClean;
        case CicloOptions::Action::Status:
            try {
                const StatusReport report =
                    ReportStatus(FindProgramFolders().State + StatusFileName, CycleJournal::SystemSeconds());
                std::cout << report.Text;
                // The monitoring verdict is the exit status itself.
                return report.Verdict;
            } catch (const quorvel::common::Exception& error) {
                std::cout << "UNKNOWN: " << error.Message() << '\n';
                // A status file that cannot be read is still reported on standard output, as
                // UNKNOWN, and exits with StatusStale.
                return StatusStale;
            }
        case CicloOptions::Action::Acknowledge:
            try {
                const auto acknowledged =
                    AcknowledgePossibleDuplicates(FindProgramFolders().State + StatusFileName);
                std::cout << AcknowledgementText(acknowledged);
                return CicloClean;
            } catch (const quorvel::common::Exception& error) {
                std::cerr << "quorvel-ciclo: " << error.Message() << '\n';
                return CicloNotRun;
            }
        case CicloOptions::Action::DryRun:
        case CicloOptions::Action::Explain: {
            StreamPresenter presenter(std::cerr);
            BoxNotices errors(presenter);
            int status = CicloNotRun;
            // status keeps CicloNotRun unless the lambda gets as far as assigning it.
            RunGuarded(errors, [&] {
                status = RunCicloQuestion(FindProgramFolders(), options, std::cout, std::cerr);
            });
            return status;
        }
        case CicloOptions::Action::Verify:
            try {
                const auto linhas =
                    VerificarInstalacao({FindProgramFolders(), quorvel::catalogue::Catalogo()});
                std::cout << DisplayText(TextoVerificacao(linhas)) << std::flush;
                return StatusVerificacao(linhas);
            } catch (const quorvel::common::Exception& error) {
                std::cerr << "quorvel-ciclo: " << DisplayText(error.Message()) << '\n';
                return CicloNotRun;
            }
        case CicloOptions::Action::RunCycle: break;
    }
    // Under the service manager every line of standard error is an error for the journal.
    std::streambuf* const errorBuffer = std::cerr.rdbuf();
    std::optional<ErrorPriorityBuffer> journalErrors;
    // The optional keeps the wrapping buffer alive until main returns. std::cerr must get its own
    // buffer back before the optional is destroyed.
    if (IsJournalStream(STDERR_FILENO)) std::cerr.rdbuf(&journalErrors.emplace(*std::cerr.rdbuf()));
    // This is tested once here and passed down, so the cycle's log on standard output takes the
    // journal form.
    const bool journalOut = IsJournalStream(STDOUT_FILENO);
    StreamPresenter presenter(std::cerr);
    BoxNotices errors(presenter);
    int status = CicloNotRun;
    RunGuarded(errors, [&] {
        const ProgramFolders folders = FindProgramFolders();
        // A non-empty refusal ends the run with status still CicloNotRun (2). That is the code the
        // usage text gives for running as root without --como-root.
        if (const std::string refusal = RootRefusal(folders, ::geteuid() == 0, options.ComoRoot);
            !refusal.empty()) {
            std::cerr << refusal << std::flush;
            return;
        }
        MakeFilesGroupWritable();
        status = RunCicloCommand(folders, std::cout, std::cerr, journalOut);
    });
    // This flush runs while the wrapper is still installed, so pending text passes through it
    // before the original buffer is restored.
    std::cerr.flush();
    std::cerr.rdbuf(errorBuffer);
    return status;
}
