// Throughput of whole cycles: a sample restaurant database synchronised against the local
// stand-in service (in this process, over loopback), first cycle (everything created) and a
// second one (nothing changed). Prints records, seconds and records per second of each.
//
//   cycle-bench [--size N] [--https]
//
// Run it as a whole process side by side with another build or option to compare.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "catalogue/catalogo.h"
#include "data/dm_acesso.h"
#include "data/par_geral.h"
#include "integration/dm_integracao.h"
#include "tests/support/recording_notices.h"
#include "tests/support/sample_program_folder.h"
#include "tests/support/sync_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/balcora-standin/balcora_standin.h"

namespace {

using namespace quorvel;

struct Options {
    int size = 100;
    bool https = false;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--https") {
            o.https = true;
        } else if (a == "--size" && i + 1 < argc) {
            o.size = std::stoi(argv[++i]);
        } else {
            throw std::invalid_argument("usage: cycle-bench [--size N] [--https]");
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

void Report(const char* name, const integration::TdmIntegracao& dm, std::chrono::duration<double> elapsed) {
    const int records = dm.QtdeInserts + dm.QtdeUpdates + dm.QtdeErros;
    std::printf("%s: %d records (%d errors) in %.3f s, %.0f records/s\n", name, records, dm.QtdeErros,
                elapsed.count(), elapsed.count() > 0 ? records / elapsed.count() : 0.0);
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

    const test_support::SampleProgramFolder folder(ERP_SAMPLE, options.size, standin.BaseUrl(),
                                                   "bench@quorvel.example", "bench");
    test_support::RecordingNotices notices;
    data::TdmAcesso dmAcesso(folder.Folder(), notices);
    integration::TdmIntegracao dmIntegracao(dmAcesso, catalogue::Catalogo());
    test_support::RecordingLog log;
    std::string token;
    dmAcesso.RequestSessionToken(dmAcesso.ParGeral(data::ParGeralUrl), dmAcesso.ParGeral(data::ParGeralLogin),
                                 dmAcesso.ParGeral(data::ParGeralSenha), token);
    dmAcesso.TrocarToken(token);

    for (const char* name : {"first cycle", "second cycle"}) {
        const auto start = std::chrono::steady_clock::now();
        dmIntegracao.ExecutarIntegracao(log, log);
        Report(name, dmIntegracao, std::chrono::steady_clock::now() - start);
    }
    std::printf("connections accepted by the service: %zu\n", standin.ConnectionCount());
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "cycle-bench: %s\n", e.what());
    return 2;
}
