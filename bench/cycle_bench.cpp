// Throughput of whole cycles: a sample restaurant database synchronised against the local
// stand-in service (in this process, over loopback), first cycle (everything created) and a
// second one (nothing changed). Prints records, seconds and records per second of each.
//
//   cycle-bench [--size N] [--https] [--without-sales] [--delay-ms D] [--in-flight N[,N...]]
//               [--open-hours H[,H...]]
//               [--without-journal]
//
// --without-sales drops the sales documents, so that the first cycle sends the N persons, the
// N products and the reference rows; forced writes are off then, as a bulk synchronisation
// would be measured on a fast disk. --delay-ms holds every answer of the service back D ms (a
// distant service). --in-flight runs the cycles once for each number of requests in flight, on
// the same sample copied afresh, and prints how many times faster each first cycle was than the
// first one of the list. Run it as a whole process side by side with another build or option to
// compare.
//
// --open-hours then measures what a transaction held open for H hours costs each cycle once
// everything was sent: the rows of every table are stamped at random moments over the last 24
// hours, and for 0 (nothing held open) and each H in turn, the tables' integration times are set H
// hours back and the delivered rows' file holds every mapped row stamped since then, as the cycles
// held back by such a transaction leave them; then one cycle runs and prints the rows it read, the
// rows it passed over as delivered, the rows it sent and its time. The same follows without the
// file (every row read is sent again). Forced writes are off then, as with --without-sales.
//
// --without-journal runs the cycles without the journal of creations in flight that the programs
// keep in their state folder.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/catalogo.h"
#include "data/connection.h"
#include "data/cursor.h"
#include "data/dm_acesso.h"
#include "data/par_geral.h"
#include "integration/delivered_rows.h"
#include "integration/dm_integracao.h"
#include "tests/support/recording_notices.h"
#include "tests/support/sample_program_folder.h"
#include "tests/support/sync_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/balcora-standin/balcora_standin.h"
#include "tools/erp-sample/forced_writes.h"

namespace {

using namespace quorvel;

struct Options {
    int size = 100;
    bool https = false;
    bool withoutSales = false;
    int delayMs = 0;
    std::vector<int> inFlight{1};
    std::vector<int> openHours;
    bool withoutJournal = false;
};

std::vector<int> NumberList(const std::string& text, int least, int most, const char* option) {
    std::vector<int> list;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const int n = std::stoi(text.substr(start, comma - start));
        if (n < least || n > most)
            throw std::invalid_argument(std::string(option) + " takes numbers from " + std::to_string(least) +
                                        " to " + std::to_string(most));
        list.push_back(n);
        start = comma + 1;
    }
    return list;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--https") {
            o.https = true;
        } else if (a == "--without-journal") {
            o.withoutJournal = true;
        } else if (a == "--without-sales") {
            o.withoutSales = true;
        } else if (a == "--size" && i + 1 < argc) {
            o.size = std::stoi(argv[++i]);
        } else if (a == "--delay-ms" && i + 1 < argc) {
            o.delayMs = std::stoi(argv[++i]);
        } else if (a == "--in-flight" && i + 1 < argc) {
            o.inFlight = NumberList(argv[++i], 1, 16, "--in-flight");
        } else if (a == "--open-hours" && i + 1 < argc) {
            o.openHours = NumberList(argv[++i], 1, 24, "--open-hours");
        } else {
            throw std::invalid_argument(
                "usage: cycle-bench [--size N] [--https] [--without-sales] [--delay-ms D] [--in-flight "
                "N[,N...]] [--open-hours H[,H...]] [--without-journal]");
        }
    }
    return o;
}

// A self-signed certificate for 127.0.0.1, trusted by the transport through CURL_CA_BUNDLE.
void MakeCertificate(const test_support::TempDir& dir, standin::StandinOptions& options) {
    options.CertFile = dir.File("cert.pem");
    options.KeyFile = dir.File("key.pem");
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
        "subjectAltName=IP:127.0.0.1 -days 2 -keyout '" +
        options.KeyFile + "' -out '" + options.CertFile + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
    setenv("CURL_CA_BUNDLE", options.CertFile.c_str(), 1);
}

double Report(const char* name, const integration::TdmIntegracao& dm, std::chrono::duration<double> elapsed) {
    const int records = dm.QtdeInserts + dm.QtdeUpdates + dm.QtdeErros;
    std::printf("%s: %d records (%d errors) in %.3f s, %.0f records/s\n", name, records, dm.QtdeErros,
                elapsed.count(), elapsed.count() > 0 ? records / elapsed.count() : 0.0);
    std::fflush(stdout);
    return elapsed.count();
}

void DropSales(const std::string& database) {
    data::Connection connection;
    connection.SetParams({"Database=" + database, "User_Name=SYSDBA", "Password=masterkey"});
    for (const char* sql :
         {"delete from PEDVENDA_FECHAMENTO", "delete from PEDVENDA_ITEM", "delete from PEDVENDA"})
        connection.Execute(sql);
    connection.Close();
}

// Both cycles on the sample as it is now; the first cycle's seconds.
double RunCycles(const std::string& folder, int inFlight, bool withJournal) {
    test_support::RecordingNotices notices;
    data::TdmAcesso dmAcesso(folder, notices);
    integration::TdmIntegracao dmIntegracao(dmAcesso, catalogue::Catalogo());
    dmIntegracao.RequisicoesSimultaneas = inFlight;
    dmIntegracao.ArquivoLinhasEntregues = folder + "linhas-entregues.txt";
    if (withJournal) dmIntegracao.DiarioCriacoes = folder + "creations-in-flight.txt";
    test_support::RecordingLog log;
    std::string token;
    dmAcesso.RequestSessionToken(dmAcesso.ParGeral(data::ParGeralUrl), dmAcesso.ParGeral(data::ParGeralLogin),
                                 dmAcesso.ParGeral(data::ParGeralSenha), token);
    dmAcesso.TrocarToken(token);

    double first = 0;
    for (const char* name : {"first cycle", "second cycle"}) {
        const auto start = std::chrono::steady_clock::now();
        dmIntegracao.ExecutarIntegracao(log, log);
        const double seconds = Report(name, dmIntegracao, std::chrono::steady_clock::now() - start);
        if (first == 0) first = seconds;
    }
    return first;
}

// The rows a pass's first line says it read ("... com N registro(s)"); 0 for any other line.
int RowsRead(const std::string& linha) {
    const std::string fim = " registro(s)";
    const auto com = linha.rfind(" com ");
    if (com == std::string::npos || linha.size() < fim.size() ||
        linha.compare(linha.size() - fim.size(), fim.size(), fim) != 0)
        return 0;
    return std::stoi(linha.substr(com + 5));
}

// Rows stamped at random moments of the last 24 hours; the triggers keep what the statement writes.
void SpreadOverTheDay(data::Connection& connection) {
    connection.Execute("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QRV_KEEP', '1') FROM RDB$DATABASE");
    for (const auto& entidade : catalogue::Catalogo())
        connection.Execute("UPDATE " + entidade.Tabela +
                           " SET QRV_MODIFICACAO = DATEADD(-CAST(RAND() * 86400000 AS BIGINT) MILLISECOND TO "
                           "CURRENT_TIMESTAMP)");
    connection.Execute("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QRV_KEEP', NULL) FROM RDB$DATABASE");
}

// Integration times `hours` back, and the delivered rows since then in `arquivo` (when not empty).
void HoldBack(data::Connection& connection, int hours, const std::string& arquivo) {
    const std::string desde = "DATEADD(-" + std::to_string(hours) + " HOUR TO CURRENT_TIMESTAMP)";
    connection.Execute("UPDATE INTEGRACAO_TABELA SET DATA_INTEGRACAO = " + desde);
    std::filesystem::remove(arquivo);
    if (hours == 0 || arquivo.empty()) return;
    integration::LinhasEntregues entregues;
    for (const auto& e : catalogue::Catalogo()) {
        auto linhas = connection.OpenCursor("SELECT INTEGRACAO.ID, " + e.Tabela + ".QRV_MODIFICACAO FROM " +
                                            e.Tabela + " JOIN INTEGRACAO ON INTEGRACAO.TABELA = '" +
                                            e.Tabela + "' AND INTEGRACAO.CODIGO = " + e.Tabela + "." +
                                            e.KeyColumn + " WHERE " + e.Tabela +
                                            ".QRV_MODIFICACAO >= (SELECT MAX(DATA_INTEGRACAO) FROM "
                                            "INTEGRACAO_TABELA WHERE TABELA = '" +
                                            e.Tabela + "')");
        std::vector<data::Field> linha = linhas->EmptyRow();
        while (linhas->Fetch(linha))
            entregues.Incluir(e.Tabela, linha[0].AsInteger(), linha[1].DateTimeValue);
    }
    integration::GravarLinhasEntregues(arquivo, entregues);
}

void MeasureOpenTransactions(const std::string& folder, const std::string& database,
                             const std::vector<int>& openHours) {
    test_support::RecordingNotices notices;
    data::TdmAcesso dmAcesso(folder, notices);
    integration::TdmIntegracao dmIntegracao(dmAcesso, catalogue::Catalogo());
    const std::string arquivo = folder + "linhas-entregues.txt";
    dmIntegracao.ArquivoLinhasEntregues = arquivo;
    std::string token;
    dmAcesso.RequestSessionToken(dmAcesso.ParGeral(data::ParGeralUrl), dmAcesso.ParGeral(data::ParGeralLogin),
                                 dmAcesso.ParGeral(data::ParGeralSenha), token);
    dmAcesso.TrocarToken(token);
    data::Connection connection;
    connection.SetParams({"Database=" + database, "User_Name=SYSDBA", "Password=masterkey"});
    SpreadOverTheDay(connection);

    std::vector<int> hoursList{0};
    hoursList.insert(hoursList.end(), openHours.begin(), openHours.end());
    for (const bool lembradas : {true, false}) {
        for (const int hours : hoursList) {
            if (!lembradas && hours == 0) continue;
            std::filesystem::remove(arquivo);
            HoldBack(connection, hours, lembradas ? arquivo : std::string());
            test_support::RecordingLog log;
            const auto start = std::chrono::steady_clock::now();
            dmIntegracao.ExecutarIntegracao(log, log);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            int lidas = 0;
            int passadas = 0;
            for (const std::string& linha : log.Messages()) {
                if (linha.find(" j\xE1 enviado(s) ") != std::string::npos) {
                    passadas += std::stoi(linha.substr(linha.rfind(": ") + 2));
                } else {
                    lidas += RowsRead(linha);
                }
            }
            std::printf(
                "held open %2d h%s: %d rows read, %d passed over, %d updated, %d created (%d errors), %.3f "
                "s\n",
                hours, lembradas ? "" : " without the delivered rows' file", lidas, passadas,
                dmIntegracao.QtdeUpdates, dmIntegracao.QtdeInserts, dmIntegracao.QtdeErros, elapsed.count());
            std::fflush(stdout);
        }
    }
    connection.Close();
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options = Parse(argc, argv);
    test_support::TempDir certificates;
    standin::StandinOptions service;
    service.Accounts.push_back({"bench@quorvel.example", "bench"});
    if (options.https) MakeCertificate(certificates, service);
    standin::BalcoraStandin standin(service);
    standin.Start();
    standin.DelayAnswers(std::chrono::milliseconds(options.delayMs));

    const test_support::SampleProgramFolder folder(ERP_SAMPLE, options.size, standin.BaseUrl(),
                                                   "bench@quorvel.example", "bench");
    if (options.withoutSales) DropSales(folder.DatabaseFile());
    // What --open-hours measures is reading, not the first cycle's commits.
    if (options.withoutSales || !options.openHours.empty())
        erp_sample::SetForcedWrites(folder.DatabaseFile(), "SYSDBA", "masterkey", false);
    const std::string pristine = folder.File("pristine.fdb");
    if (options.inFlight.size() > 1) std::filesystem::copy_file(folder.DatabaseFile(), pristine);

    std::vector<double> firsts;
    for (std::size_t i = 0; i < options.inFlight.size(); ++i) {
        if (i > 0)
            std::filesystem::copy_file(pristine, folder.DatabaseFile(),
                                       std::filesystem::copy_options::overwrite_existing);
        std::printf("size %d%s, %d ms added per exchange, %d request(s) in flight%s\n", options.size,
                    options.withoutSales ? " without sales documents" : "", options.delayMs,
                    options.inFlight[i], options.withoutJournal ? ", without journal" : "");
        firsts.push_back(RunCycles(folder.Folder(), options.inFlight[i], !options.withoutJournal));
    }
    if (!options.openHours.empty())
        MeasureOpenTransactions(folder.Folder(), folder.DatabaseFile(), options.openHours);
    for (std::size_t i = 1; i < firsts.size(); ++i)
        std::printf("first cycle, %d in flight against %d: %.2f times as fast\n", options.inFlight[i],
                    options.inFlight[0], firsts[i] > 0 ? firsts[0] / firsts[i] : 0.0);
    std::printf("connections accepted by the service: %zu\n", standin.ConnectionCount());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "cycle-bench: %s\n", e.what());
    return 2;
}
