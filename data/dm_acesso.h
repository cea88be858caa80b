#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/date_time.h"
#include "common/notices.h"
#include "data/connection.h"
#include "data/par_geral.h"
#include "data/rep_padrao_dm.h"
#include "data/sql_query.h"
#include "rest/rest_client.h"

namespace quorvel::data {

// The access data module: the one database connection, the shared statement slots, the
// general-parameter record, the notices and the REST client of the service login.
// Construction runs the module's creation handler (folders, trace, connect, parameters);
// start-up failures are shown through the notices and request the end of the process.
class TdmAcesso : public TrepPadraoDm {
public:
    // programFolder: the folder of database.ini and the marker files; stateFolder: where the
    // working folders are made and the portable database lies. Both with their trailing '/'.
    TdmAcesso(std::string programFolder, std::string stateFolder, common::Notices& notices);
    // Everything in one folder (the portable layout).
    TdmAcesso(const std::string& programFolder, common::Notices& notices)
        : TdmAcesso(programFolder, programFolder, notices) {}
    ~TdmAcesso() override;

    Connection sqlCon;
    SqlQuery sqlVariant;    // single statements and queries read at once
    SqlQuery sqlVariant_3;  // the passes' row cursor
    TParGeral cdsParGeral;
    common::TzynFuncoes Funcoes;
    rest::TRestClient RestClient;

    void ExecutarSQL(const std::string& statement);
    common::DateTime DataHoraServidor();

    void ConectarBanco(const std::string& path);
    void CriarPastas();
    void CarregarParametroGeral();
    void AbrirParametroGeral(int code);
    // Closes and reopens the record: the stored values, any token set in memory dropped.
    void ReabrirParametroGeral();
    void TrocarToken(const std::string& token);
    // A setting of the record by column name; empty for NULL or an empty record.
    std::string ParGeral(std::string_view column) const;

    // Logs in on the service (POST <PARG_BALCORA_URL>/sessions) and assigns the token.
    // Every failure is shown with MostrarErro and ends in the silent abort.
    void RequestSessionToken(const std::string& url, const std::string& login, const std::string& password,
                             std::string& token);

    const std::string& ProgramFolder() const { return programFolder_; }

private:
    // The module's own creation handler; calls the base step between trace set-up and connecting.
    void CreateModule();

    std::string programFolder_;
    std::string stateFolder_;
    common::Notices& notices_;
};

}  // namespace quorvel::data
