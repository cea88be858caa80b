#include "data/dm_acesso.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/exception.h"
#include "common/explicacoes.h"
#include "data/connection_explanation.h"
#include "data/connection_settings.h"
#include "data/par_geral.h"
#include "rest/session_login.h"

namespace quorvel::data {

namespace {

namespace fs = std::filesystem;

const char* const TraceFile = "sqlMonitor.txt";

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The lines of a text file; CR, LF and CR LF each end a line.
std::vector<std::string> ReadLines(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw common::Exception("Cannot open file \"" + path + "\". " + std::strerror(errno));
    std::string content;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) content.append(chunk, got);
    if (std::ferror(file.get()))
        throw common::Exception("Cannot read file \"" + path + "\". " + std::strerror(errno));
    return SplitParameterLines(content);
}

// Appends one trace line to the trace file in the current directory. A trace that cannot be
// written is dropped: tracing is a diagnostic aid and must not stop the program.
void AppendTraceLine(const std::string& line) {
    std::ofstream file(TraceFile, std::ios::binary | std::ios::app);
    file << line << '\n';
}

}  // namespace

TdmAcesso::TdmAcesso(std::string programFolder, std::string stateFolder, common::Notices& notices)
    : TrepPadraoDm(programFolder),
      sqlVariant(sqlCon, "sqlVariant"),
      sqlVariant_3(sqlCon, "sqlVariant_3"),
      cdsParGeral(sqlCon),
      Funcoes(notices),
      RestClient("RestClient"),
      programFolder_(std::move(programFolder)),
      stateFolder_(std::move(stateFolder)),
      notices_(notices) {
    OwnQuery(sqlVariant);
    OwnQuery(sqlVariant_3);
    RestClient.SetConnectionType(rest::THttpConnectionType::hctWinHttp);
    RestClient.SetEnabledCompression(false);
    RestClient.Loaded();
    CreateModule();
}

TdmAcesso::~TdmAcesso() = default;

void TdmAcesso::CreateModule() {
    if (sqlCon.IsConnected()) {
        notices_.ShowMessage("O SQLConnection est\xE1 ativo, por favor verificar");
        notices_.RequestTermination();
    }
    CriarPastas();
    if (FileExists(programFolder_ + "debugsql.txt")) {
        // Each run's trace starts a fresh file; lines are then appended as they happen.
        std::ofstream(TraceFile, std::ios::binary | std::ios::trunc);
        sqlCon.SetTrace(&AppendTraceLine);
    }
    DataModuleCreate();
    ConectarBanco(programFolder_ + "database.ini");
}

void TdmAcesso::CriarPastas() {
    static const char* const folders[] = {"downloads",
                                          "personalizados",
                                          "prints",
                                          "arquivos",
                                          "imagens",
                                          "imagens/vendedores",
                                          "imagens/funcionarios",
                                          "imagens/pessoas",
                                          "imagens/grupoproduto",
                                          "prod_imagens/"};
    for (const char* folder : folders) {
        const fs::path path = stateFolder_ + folder;
        std::error_code ignored;
        if (!fs::is_directory(path, ignored)) fs::create_directory(path, ignored);
    }
}

void TdmAcesso::ConectarBanco(const std::string& path) {
    try {
        sqlCon.Close();
        const std::vector<std::string> lines = ReadLines(path);
        // portable.ini moves the database into the state folder (the program folder when
        // portable) by replacing the second line.
        const bool portable = FileExists(programFolder_ + "portable.ini");
        std::vector<std::string> params;
        params.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            params.push_back(i == 1 && portable ? "Database=" + stateFolder_ + "qrvbd.fdb" : lines[i]);
        sqlCon.SetParams(std::move(params));
        sqlCon.Open();
    } catch (const common::Exception& error) {
        const std::string text =
            "N\xE3o foi possivel conectar com a base de dados, verifique se o caminho est\xE1 correto no "
            "arquivo: "
            "database.ini\r" +
            error.Message();
        const auto* failure = dynamic_cast<const DatabaseError*>(&error);
        const std::string explicacao = failure != nullptr ? ExplicarConexao(*failure, sqlCon.Params()) : "";
        if (explicacao.empty())
            notices_.ShowMessage(text);
        else if (failure->Failure == DatabaseFailure::FileInUse)
            // The path is right: the line that says to check it must not be read first.
            notices_.ShowMessage(common::ExplicacaoPrimeiro(explicacao, text));
        else
            notices_.ShowMessage(common::ComExplicacao(text, explicacao));
        notices_.RequestTermination();
        // Going on would attach again for the parameters and show the same failure a second time.
        throw common::SilentAbort();
    }
    CarregarParametroGeral();
}

void TdmAcesso::CarregarParametroGeral() {
    sqlVariant.Close();
    sqlVariant.SetCommandText(" SELECT MIN(PAR_GERAL.codpargeral) AS codpargeral FROM PAR_GERAL ");
    sqlVariant.Open();
    const int code = sqlVariant.FieldByName("CODPARGERAL").AsInteger();
    // Read once: its read-only transaction ends now, not at the first cycle ("-show" may wait days).
    sqlVariant.Close();
    if (code == 0) {
        Funcoes.Win.MostrarAviso("N\xE3o existe nenhum parametro geral!");
        notices_.RequestTermination();
    }
    AbrirParametroGeral(code);
}

void TdmAcesso::AbrirParametroGeral(int code) {
    cdsParGeral.Close();
    cdsParGeral.Open(code);
    // A database reserved to another edition of the ERP is not served.
    const std::string edition = Trimmed(cdsParGeral.FieldText("PARG_SISTEMA_EXCLUSIVO"));
    if (!edition.empty() && Upper(edition) != "GERENCIAL") {
        Funcoes.Win.MostrarAviso("Esta base de dados \xE9 exclusiva do sistema " + edition + "!");
        notices_.RequestTermination();
    }
}

void TdmAcesso::ReabrirParametroGeral() {
    const int code = cdsParGeral.Code();
    cdsParGeral.Close();
    cdsParGeral.Open(code);
}

void TdmAcesso::TrocarToken(const std::string& token) {
    cdsParGeral.SetToken(token);
}

std::string TdmAcesso::ParGeral(std::string_view column) const {
    return cdsParGeral.FieldText(column);
}

void TdmAcesso::ExecutarSQL(const std::string& statement) {
    sqlVariant.Close();
    sqlVariant.SetCommandText(statement);
    sqlVariant.ExecSQL();
}

common::DateTime TdmAcesso::DataHoraServidor() {
    sqlVariant.Close();
    sqlVariant.SetCommandText(" select  cast('now' as timestamp) as DATAHORA from rdb$database ");
    sqlVariant.Open();
    const common::DateTime now = sqlVariant.FieldByName("DATAHORA").DateTimeValue;
    sqlVariant.Close();
    return now;
}

void TdmAcesso::RequestSessionToken(const std::string& url, const std::string& login,
                                    const std::string& password, std::string& token) {
    rest::RequestSessionToken(RestClient, Funcoes.Win, ParGeral(ParGeralUrl), url, login, password, token);
}

}  // namespace quorvel::data
