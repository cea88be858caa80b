#include "tests/app/shell_test_bed.h"

namespace quorvel::app {

namespace {

standin::StandinOptions Options() {
    standin::StandinOptions options;
    options.Accounts.push_back({"caixa@loja.example", "segredo"});
    return options;
}

}  // namespace

ShellTestBed::ShellTestBed() : Service(Options()) {
    Service.Start();
    Database.Execute(
        "INSERT INTO PAR_GERAL (CODPARGERAL, PARG_EMPRESA, PARG_BALCORA_URL, PARG_BALCORA_LOGIN, PARG_BALCORA_SENHA) "
        "VALUES (1, 'Restaurante Teste', '" +
        Service.BaseUrl() + "', 'caixa@loja.example', 'segredo')");
    // Changed an hour ago: a change window ends at a whole second, so rows stamped in the second a
    // cycle starts would only reach the next cycle.
    Database.Execute("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QRV_KEEP', '1') FROM RDB$DATABASE");
    for (const char* values : {"1, 'Dinheiro', 'D'", "2, 'Cart\xE3o', 'C'"}) {
        Database.Execute(std::string("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_TIPO, QRV_MODIFICACAO) VALUES (") +
                         values + ", DATEADD(-1 HOUR TO CURRENT_TIMESTAMP))");
    }
    Database.WriteDatabaseIni(Folder());
}

void ShellTestBed::ClearSetting(const std::string& column) {
    Database.Execute("UPDATE PAR_GERAL SET " + column + " = NULL");
}

}  // namespace quorvel::app
