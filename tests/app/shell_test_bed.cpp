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
    // Every row changed an hour ago: a change window ends at a whole second, so a row stamped in
    // the second a cycle starts would only reach the next cycle.
    Database.Execute("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QRV_KEEP', '1') FROM RDB$DATABASE");
    const std::string anHourAgo = "DATEADD(-1 HOUR TO CURRENT_TIMESTAMP)";
    Database.Execute(
        "INSERT INTO PAR_GERAL (CODPARGERAL, PARG_EMPRESA, PARG_BALCORA_URL, PARG_BALCORA_LOGIN, "
        "PARG_BALCORA_SENHA, "
        "QRV_MODIFICACAO) VALUES (1, 'Restaurante Teste', '" +
        Service.BaseUrl() + "', 'caixa@loja.example', 'segredo', " + anHourAgo + ")");
    for (const char* values : {"1, 'Dinheiro', 'D'", "2, 'Cart\xE3o', 'C'"}) {
        Database.Execute(
            std::string("INSERT INTO MOEDA (CODMOEDA, MOE_DESCRICAO, MOE_TIPO, QRV_MODIFICACAO) VALUES (") +
            values + ", " + anHourAgo + ")");
    }
    Database.WriteDatabaseIni(Folder());
}

void ShellTestBed::ClearSetting(const std::string& column) {
    Database.Execute("UPDATE PAR_GERAL SET " + column + " = NULL");
}

}  // namespace quorvel::app
