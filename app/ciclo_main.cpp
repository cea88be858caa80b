#include <iostream>

#include "app/box_notices.h"
#include "app/ciclo_command.h"
#include "app/ciclo_options.h"
#include "app/ciclo_questions.h"
#include "app/command_line.h"
#include "app/cycle_journal.h"
#include "app/handler_guard.h"
#include "app/program_folder.h"
#include "app/status_file.h"
#include "app/stream_presenter.h"

int main(int argc, char** argv) {
    using namespace quorvel::app;
    CicloOptions options;
    try {
        options = ParseCicloOptions(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "quorvel-ciclo: " << error.Message() << "\nTry 'quorvel-ciclo --help'.\n";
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
                return report.Verdict;
            } catch (const quorvel::common::Exception& error) {
                std::cout << "UNKNOWN: " << error.Message() << '\n';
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
            RunGuarded(errors, [&] {
                status = RunCicloQuestion(FindProgramFolders(), options, std::cout, std::cerr);
            });
            return status;
        }
        case CicloOptions::Action::RunCycle: break;
    }
    StreamPresenter presenter(std::cerr);
    BoxNotices errors(presenter);
    int status = CicloNotRun;
    RunGuarded(errors, [&] { status = RunCicloCommand(FindProgramFolders(), std::cout, std::cerr); });
    return status;
}
