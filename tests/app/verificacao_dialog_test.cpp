#include "app/verificacao_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>

#include "catalogue/catalogo.h"
#include "tests/app/gui_application.h"
#include "tests/app/shell_test_bed.h"

namespace quorvel::app {
namespace {

using ::testing::HasSubstr;

// The window shows the lines of the command-line check once the check, run on a thread of its
// own, has ended; until then it says it is checking.
TEST(VerificacaoDialogTest, ShowsTheCheckLinesWhenTheCheckEnds) {
    GuiApplication("offscreen");
    ShellTestBed bed;
    bed.ClearSetting("PARG_BALCORA_URL");
    VerificacaoDialog dialog({ProgramFolders::Portable(bed.Folder()), catalogue::Catalogo()});
    dialog.show();
    EXPECT_THAT(dialog.Text().toStdString(), HasSubstr("Verificando"));
    dialog.Start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!dialog.Finished() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(dialog.Finished());
    const std::string text = dialog.Text().toStdString();
    EXPECT_THAT(text, HasSubstr("OK    Banco: "));
    EXPECT_THAT(text, HasSubstr("ERRO  PAR_GERAL: PARG_BALCORA_URL est\xC3\xA1 vazia."));
}

}  // namespace
}  // namespace quorvel::app
