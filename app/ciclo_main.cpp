#include <iostream>

#include "app/box_notices.h"
#include "app/ciclo_command.h"
#include "app/handler_guard.h"
#include "app/program_folder.h"
#include "app/stream_presenter.h"

int main() {
    using namespace quorvel::app;
    StreamPresenter presenter(std::cerr);
    BoxNotices errors(presenter);
    int status = CicloNotRun;
    RunGuarded(errors, [&] { status = RunCicloCommand(ProgramFolder(), std::cout, std::cerr); });
    return status;
}
