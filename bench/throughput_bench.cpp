// Throughput of the console command against the limits of the machine it runs on.
//
//   throughput-bench [--size N] [--repetitions R] [--with-sales] [--skip-update] [--program PATH]
//
// Builds a sample database (erp-sample: N persons and N products; the sales documents are
// dropped unless --with-sales, and the sample swept after that) with forced writes off, starts a minimal
// local HTTP service and runs quorvel-ciclo three times on a copy of it: the first cycle (everything
// created), an update cycle (every row touched, everything sent again) and a cycle with nothing to send.
// Right after each, the bare limits run on the same bodies and the same kind of database file:
// the requests the program sent, sent again over one kept-alive libcurl handle, and as many
// autocommitted INSERTs into INTEGRACAO as the program created records.
//
// The program's time is its whole process. What a cycle costs whatever it sends (start-up,
// login, the empty selects, the closing statements) is the time of the cycle with nothing to
// send; the time of a pass is the cycle's time less that one (same repetition). The result is
// the ratio bare time / pass time (1.0: the program costs nothing beyond the exchanges and the
// writes), with the program's CPU time per row (whole process, divided by the rows sent) and
// its peak RSS, as medians of the repetitions.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_limits.h"
#include "bench/child_run.h"
#include "bench/fast_service.h"
#include "bench/sweep.h"
#include "catalogue/catalogo.h"
#include "data/connection.h"
#include "tests/support/temp_dir.h"
#include "tools/erp-sample/forced_writes.h"

namespace {

using namespace quorvel;
namespace fs = std::filesystem;

struct Options {
    int size = 2000;
    int repetitions = 3;
    bool withSales = false;
    bool skipUpdate = false;
    std::string program = QUORVEL_CICLO;
};

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--with-sales") {
            o.withSales = true;
        } else if (a == "--skip-update") {
            o.skipUpdate = true;
        } else if (a == "--program" && i + 1 < argc) {
            o.program = argv[++i];
        } else if (a == "--size" && i + 1 < argc) {
            o.size = std::stoi(argv[++i]);
        } else if (a == "--repetitions" && i + 1 < argc) {
            o.repetitions = std::max(1, std::stoi(argv[++i]));
        } else {
            throw std::invalid_argument(
                "usage: throughput-bench [--size N] [--repetitions R] [--with-sales]");
        }
    }
    return o;
}

void Execute(const std::string& database, const std::vector<std::string>& statements) {
    data::Connection connection;
    connection.SetParams({"Database=" + database, "User_Name=SYSDBA", "Password=masterkey"});
    for (const std::string& sql : statements) connection.Execute(sql);
    connection.Close();
}

std::string DatabaseIni(const std::string& database) {
    return "DriverName=Interbase\r\nDatabase=" + database +
           "\r\nRoleName=RoleName\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\nServerCharSet=\r\n"
           "SQLDialect=3\r\nErrorResourceFile=\r\nLocaleCode=0000\r\nBlobSize=-1\r\nCommitRetain=False\r\n"
           "WaitOnLocks=True\r\nInterbase TransIsolation=ReadCommited\r\nTrim Char=False\r\n";
}

// One cycle of the program and, when it sent anything, the bare limits right after it.
struct Pass {
    bench::ChildRun program;
    long rows = 0;
    long bodyBytes = 0;
    double bareSeconds = 0;  // exchanges plus mapping-row writes
    double passSeconds = 0;  // program time less the cycle with nothing to send
    double ratio = 0;        // bare / pass
};

struct Run {
    Pass first, update, idle;
};

Pass TimeCycle(const std::string& program, bench::FastService& service, const std::string& folder,
               const std::string& bareDatabase, const std::string& captureFile, const std::string& logFile) {
    Pass pass;
    const long before = service.Requests();
    service.CaptureTo(captureFile);
    pass.program = bench::RunProgram(program, folder, logFile);
    service.CaptureTo(std::string());
    pass.rows = service.Requests() - before;
    if (pass.program.exitStatus != 0)
        throw std::runtime_error("quorvel-ciclo ended with status " +
                                 std::to_string(pass.program.exitStatus) + "; its output is in " + logFile);
    if (pass.rows == 0) return pass;
    const bench::BareHttpResult http = bench::SendCapturedRequests(captureFile, service.BaseUrl());
    const double writes = bench::InsertMappingRows(bareDatabase, http.posts);
    pass.bareSeconds = http.seconds + writes;
    pass.bodyBytes = http.bodyBytes;
    return pass;
}

void SetPassTime(Pass& pass, const Pass& idle) {
    pass.passSeconds = pass.program.wallSeconds - idle.program.wallSeconds;
    pass.ratio = pass.passSeconds > 0 ? pass.bareSeconds / pass.passSeconds : 0;
}

void SleepIntoNextSecond() {
    // The windows are kept to the second: a cycle starting in the same second as the changes
    // would leave them for the next one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

double CpuPerRow(const Pass& p) {
    return p.rows > 0 ? p.program.cpuSeconds * 1e6 / static_cast<double>(p.rows) : 0.0;
}

double BodyAverage(const Pass& p) {
    return p.rows > 0 ? static_cast<double>(p.bodyBytes) / static_cast<double>(p.rows) : 0.0;
}

void PrintHeader() {
    std::printf("  %-10s %7s %6s %9s %9s %9s %6s %8s %8s\n", "cycle", "rows", "body B", "cycle s", "pass s",
                "bare s", "ratio", "cpu us/r", "peak KB");
}

void PrintLine(const char* name, double rows, double body, double cycle, double pass, double bare,
               double ratio, double cpu, double peak) {
    std::printf("  %-10s %7.0f %6.0f %9.3f %9.3f %9.3f %6.2f %8.0f %8.0f\n", name, rows, body, cycle, pass,
                bare, ratio, cpu, peak);
}

void PrintPass(const char* name, const Pass& p) {
    PrintLine(name, static_cast<double>(p.rows), BodyAverage(p), p.program.wallSeconds, p.passSeconds,
              p.bareSeconds, p.ratio, CpuPerRow(p), static_cast<double>(p.program.peakRssKb));
}

template <typename Get>
double Median(const std::vector<Run>& runs, Get get) {
    std::vector<double> values;
    for (const Run& run : runs) values.push_back(get(run));
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintMedians(const char* name, const std::vector<Run>& runs, Pass Run::*member) {
    const auto pass = [member](const Run& r) -> const Pass& { return r.*member; };
    PrintLine(name, Median(runs, [&](const Run& r) { return static_cast<double>(pass(r).rows); }),
              Median(runs, [&](const Run& r) { return BodyAverage(pass(r)); }),
              Median(runs, [&](const Run& r) { return pass(r).program.wallSeconds; }),
              Median(runs, [&](const Run& r) { return pass(r).passSeconds; }),
              Median(runs, [&](const Run& r) { return pass(r).bareSeconds; }),
              Median(runs, [&](const Run& r) { return pass(r).ratio; }),
              Median(runs, [&](const Run& r) { return CpuPerRow(pass(r)); }),
              Median(runs, [&](const Run& r) { return static_cast<double>(pass(r).program.peakRssKb); }));
}

}  // namespace

int main(int argc, char** argv) try {
    const Options options = Parse(argc, argv);
    std::map<std::string, std::string> keys;
    std::vector<std::string> touch;
    for (const integration::EntityDescriptor& e : catalogue::Catalogo()) {
        keys[e.Resource] = e.KeyMember;
        touch.push_back("update " + e.Tabela + " set QRV_MODIFICACAO = 'now'");
    }
    bench::FastService service(keys);
    test_support::TempDir dir;

    const std::string sample = dir.File("sample.fdb");
    const std::string command = std::string("'") + ERP_SAMPLE + "' --out '" + sample + "' --size " +
                                std::to_string(options.size) + " --url '" + service.BaseUrl() +
                                "' --login bench@quorvel.example --password bench >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    erp_sample::SetForcedWrites(sample, "SYSDBA", "masterkey", false);
    if (!options.withSales) {
        Execute(sample,
                {"delete from PEDVENDA_FECHAMENTO", "delete from PEDVENDA_ITEM", "delete from PEDVENDA"});
        // The deleted documents' record versions would otherwise be collected during the first
        // cycle, whose selects read those tables, while the bare loop never does: a cost that grows
        // with the size and belongs to neither.
        bench::SweepDatabase(sample, "SYSDBA", "masterkey");
    }

    const std::string folder = dir.Folder() + "program/";
    fs::create_directory(folder);
    const std::string database = folder + "erp.fdb";
    const std::string bareDatabase = dir.File("bare.fdb");
    dir.WriteFile("program/database.ini", DatabaseIni(database));
    const std::string logFile = dir.File("ciclo.log");
    const std::string capture = dir.File("requests.bin");

    std::printf("throughput-bench: size %d (%s), %d repetition(s)\n", options.size,
                options.withSales ? "with sales documents" : "reference tables, persons and products",
                options.repetitions);
    std::vector<Run> runs;
    for (int r = 0; r < options.repetitions; ++r) {
        fs::copy_file(sample, database, fs::copy_options::overwrite_existing);
        fs::copy_file(sample, bareDatabase, fs::copy_options::overwrite_existing);
        Run run;
        run.first = TimeCycle(options.program, service, folder, bareDatabase, capture, logFile);
        if (!options.skipUpdate) {
            Execute(database, touch);
            SleepIntoNextSecond();
            run.update = TimeCycle(options.program, service, folder, bareDatabase, capture, logFile);
        }
        run.idle = TimeCycle(options.program, service, folder, bareDatabase, capture, logFile);
        SetPassTime(run.first, run.idle);
        if (!options.skipUpdate) SetPassTime(run.update, run.idle);
        std::printf("repetition %d\n", r + 1);
        PrintHeader();
        PrintPass("first", run.first);
        if (!options.skipUpdate) PrintPass("update", run.update);
        PrintPass("no change", run.idle);
        std::fflush(stdout);
        runs.push_back(run);
    }
    std::printf("medians of %d repetition(s)\n", options.repetitions);
    PrintHeader();
    PrintMedians("first", runs, &Run::first);
    if (!options.skipUpdate) PrintMedians("update", runs, &Run::update);
    PrintMedians("no change", runs, &Run::idle);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "throughput-bench: %s\n", e.what());
    return 2;
}
