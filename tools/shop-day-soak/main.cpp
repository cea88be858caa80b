// shop-day-soak: a restaurant's day at once. Terminals write to the ERP database through a
// Firebird server while the stand-in service misbehaves and quorvel-ciclo runs on a compressed
// timer, ended now and then by SIGTERM or SIGKILL. Then the terminals stop, clean cycles run
// until one sends nothing, and what the service holds is compared with the database.
// Exit status 0 only when nothing is lost or stale and every duplicate was named.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogo.h"
#include "data/connection.h"
#include "tools/balcora-standin/balcora_standin.h"
#include "tools/shop-day-soak/comparison.h"
#include "tools/shop-day-soak/cycle_runner.h"
#include "tools/shop-day-soak/fault_schedule.h"

extern char** environ;

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

// Printed after any argument error, and main then returns 2.
const char* const Usage =
    "usage: shop-day-soak --minutes N --seed S --folder DIR --database HOST/PORT:DIR/erp.fdb\n"
    "                     --erp-sample EXE --erp-terminals EXE --ciclo EXE\n"
    "                     [--size N] [--terminals T] [--restart-command CMD]\n"
    "\n"
    "DIR is the program folder (QUORVEL_DIR of the cycles); it must be empty and the Firebird\n"
    "server must be able to write the database in it. CMD, when given, runs once halfway through\n"
    "(it restarts the Firebird server).\n";

// This account is registered with the service and passed to the ERP sample builder, so the
// database it builds can log in.
constexpr const char* Login = "caixa@restaurante.example";
constexpr const char* Password = "soak";
// Clean cycles after the play; more than this many that still send something is a fault.
constexpr int MostCleanCycles = 15;

// A Minutes of 0 marks the option as not given. Parse requires it.
struct Options {
    int Minutes = 0;
    unsigned Seed = 1;
    std::string Folder, Database, ErpSample, ErpTerminals, Ciclo, RestartCommand;
    int Size = 40;
    int Terminals = 4;
};

// from_chars must use up the whole text. "12x" is rejected because end stops before x, and "-3" is
// rejected for a minimum of 1. Values above the int range fail with an error.
int Number(const std::string& name, const std::string& text, int minimum) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < minimum)
        throw std::invalid_argument(name + " needs a whole number from " + std::to_string(minimum));
    return value;
}

// Every option takes a value, so a name given last with nothing after it is rejected. A repeated
// option keeps its last value.
Options Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 == argc) throw std::invalid_argument("unknown argument or missing value: " + name);
        const std::string value = argv[++i];
        // A slash is added to the folder when missing, so paths such as Folder + "ciclos.txt" join
        // correctly. The seed is parsed as an int, so it ranges from 0 to the int maximum.
        if (name == "--minutes")
            options.Minutes = Number(name, value, 1);
        else if (name == "--seed")
            options.Seed = static_cast<unsigned>(Number(name, value, 0));
        else if (name == "--folder")
            options.Folder = value.back() == '/' ? value : value + "/";
        else if (name == "--database")
            options.Database = value;
        else if (name == "--erp-sample")
            options.ErpSample = value;
        else if (name == "--erp-terminals")
            options.ErpTerminals = value;
        else if (name == "--ciclo")
            options.Ciclo = value;
        else if (name == "--size")
            options.Size = Number(name, value, 10);
        else if (name == "--terminals")
            options.Terminals = Number(name, value, 1);
        else if (name == "--restart-command")
            options.RestartCommand = value;
        else
            throw std::invalid_argument("unknown argument \"" + name + "\"");
    }
    if (options.Minutes == 0 || options.Folder.empty() || options.Database.empty() ||
        options.ErpSample.empty() || options.ErpTerminals.empty() || options.Ciclo.empty())
        throw std::invalid_argument(
            "--minutes, --folder, --database, --erp-sample, --erp-terminals and --ciclo "
            "are required");
    return options;
}

// A port nothing listens on now: the service keeps it across its down periods, since the
// database holds its address.
int FreePort() {
    // Port 0 is left in the address, so bind lets the kernel choose a free port, and getsockname
    // reads back which one.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    // Closing the socket releases the port so the service can listen on it.
    close(probe);
    return ntohs(address.sin_port);
}

// Runs the command through the shell. A nonzero status throws, and main turns that into exit
// status 2.
void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// The same lines go into database.ini for the cycles and into the checker's own connection, so
// both open the same database.
std::vector<std::string> DatabaseIni(const std::string& database) {
    return {"DriverName=Interbase",
            "Database=" + database,
            "RoleName=RoleName",
            "User_Name=SYSDBA",
            "Password=masterkey",
            "ServerCharSet=",
            "SQLDialect=3",
            "ErrorResourceFile=",
            "LocaleCode=0000",
            "BlobSize=-1",
            "CommitRetain=False",
            "WaitOnLocks=True",
            "Interbase TransIsolation=ReadCommited",
            "Trim Char=False"};
}

pid_t StartTerminals(const Options& options) {
    // The terminals hold for a third of the run, but at least 30 seconds. For example, 10 minutes
    // gives 200 seconds, and 1 minute gives 20, raised to 30.
    const std::vector<std::string> arguments = {options.ErpTerminals,
                                                "--database",
                                                options.Database,
                                                "--products",
                                                std::to_string(options.Size),
                                                "--seed",
                                                std::to_string(options.Seed),
                                                "--terminals",
                                                std::to_string(options.Terminals),
                                                "--hold-seconds",
                                                std::to_string(std::max(30, options.Minutes * 60 / 3))};
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Stdout is truncated into terminais.txt, which is read after the terminals end. Stderr stays
    // inherited.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (options.Folder + "terminais.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    const int failed = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) throw std::runtime_error("cannot start " + options.ErpTerminals);
    return child;
}

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Data requests the service answered since its log was last cleared.
int DataRequests(const standin::BalcoraStandin& service) {
    // Requests whose path contains "/sessions" are left out, so logging in alone does not count as
    // sending.
    int count = 0;
    for (const auto& request : service.Requests())
        if (request.Path.find("/sessions") == std::string::npos) ++count;
    return count;
}

int Soak(const Options& options) {
    std::cout << "shop-day soak: " << options.Minutes << " minute(s), seed " << options.Seed << std::endl;
    standin::StandinOptions serviceOptions;
    // The port is fixed before the service starts, so its address stays the same across the down
    // periods.
    serviceOptions.Port = FreePort();
    serviceOptions.Accounts.push_back({Login, Password});
    standin::BalcoraStandin service(serviceOptions);
    service.Start();

    // Builds the ERP database pointing at the service's URL. Its output is discarded, and a
    // failure throws.
    Run("'" + options.ErpSample + "' --out '" + options.Database + "' --size " +
        std::to_string(options.Size) + " --url '" + service.BaseUrl() + "' --login '" + Login +
        "' --password '" + Password + "' >/dev/null");
    {
        // The scope closes the file before any cycle reads it.
        std::ofstream ini(options.Folder + "database.ini");
        for (const std::string& line : DatabaseIni(options.Database)) ini << line << "\r\n";
    }

    std::vector<std::string> resources;
    for (const auto& entity : catalogue::Catalogo()) resources.push_back(entity.Resource);
    // Each generator gets a different multiple of the seed, so the faults, the endings and the
    // timer do not repeat each other's draws. A seed of 0 starts all three at 0.
    soak::FaultSchedule faults(service, resources, options.Seed * 7919u);
    soak::CycleRunner cycles(options.Ciclo, options.Folder, options.Seed * 104729u);
    std::mt19937 timer(options.Seed);

    const pid_t terminals = StartTerminals(options);
    std::atomic<bool> stopFaults{false};
    std::thread faultThread([&] { faults.Run(stopFaults); });

    const auto start = Clock::now();
    const auto end = start + std::chrono::minutes(options.Minutes);
    // With no restart command, restarted starts out true, so the restart never runs.
    bool restarted = options.RestartCommand.empty();
    int played = 0, sigterms = 0, sigkills = 0, failedCycles = 0;
    std::map<int, int> byInFlight;
    while (Clock::now() < end) {
        // Checked only between cycles, so with --minutes 10 the restart runs at the first cycle
        // boundary after five minutes.
        if (!restarted && Clock::now() > start + (end - start) / 2) {
            Run(options.RestartCommand);
            restarted = true;
        }
        // Cycles alternate: the 1st, 3rd and so on run with 1 request in flight, the others with
        // 8.
        const int inFlight = played % 2 == 0 ? 1 : 8;
        const auto outcome = cycles.RunInterrupted(inFlight);
        ++played;
        ++byInFlight[inFlight];
        if (outcome.How == soak::CycleRunner::Ending::Sigterm) ++sigterms;
        if (outcome.How == soak::CycleRunner::Ending::Sigkill) ++sigkills;
        // Only cycles that ended on their own count as failed. A signalled cycle's status is not
        // judged. The end time is checked only between cycles, so the last cycle and its pause can
        // run past it.
        if (outcome.How == soak::CycleRunner::Ending::Own && outcome.ExitStatus != 0) ++failedCycles;
        // The ten-minute timer, compressed.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(500, 3000)(timer)));
    }

    // Faults stop first, and the join waits until Run has cleared them, so the clean cycles below
    // meet a service without faults.
    stopFaults = true;
    faultThread.join();
    // The terminals are reaped before their tally is read, so their output is complete.
    kill(terminals, SIGTERM);
    int raw = 0;
    waitpid(terminals, &raw, 0);
    const std::string tally = ReadFile(options.Folder + "terminais.txt");

    // A window ends at the whole second its cycle starts in, so every clean cycle starts in a
    // later second than the last change before it.
    int clean = 0;
    // Quiet means a clean cycle exited 0 and sent no data request. If the third cycle is quiet,
    // clean ends at 3. If none is quiet, the loop stops after 15.
    bool quiet = false;
    while (!quiet && clean < MostCleanCycles) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        // The log is cleared before each cycle, so DataRequests sees only that cycle's requests.
        service.ClearLog();
        const auto outcome = cycles.RunToEnd(8);
        ++clean;
        quiet = outcome.ExitStatus == 0 && DataRequests(service) == 0;
    }

    // The connection opens only after every cycle has ended, so the comparison sees the final
    // database.
    data::Connection db;
    db.SetParams(DatabaseIni(options.Database));
    const soak::Findings found = soak::Compare(service, db, options.Folder + "logs");
    db.Close();
    // The service stops only after Compare, which reads what it holds.
    service.Stop();

    int faultCount = 0;
    std::string faultKinds;
    // Kinds come out in the map's alphabetical order, joined with commas.
    for (const auto& [kind, count] : faults.Played()) {
        faultCount += count;
        faultKinds += (faultKinds.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    }
    std::cout << "terminals:    " << tally;
    // operator[] gives 0 for a count that never occurred.
    std::cout << "cycles:       " << played << " (" << byInFlight[1] << " with 1 request in flight, "
              << byInFlight[8] << " with 8), " << failedCycles << " ended with a failure, then " << clean
              << " clean\n";
    std::cout << "faults:       " << faultCount << " (" << faultKinds << ")"
              << (options.RestartCommand.empty() ? "" : ", Firebird server restarted once") << "\n";
    std::cout << "kills:        " << sigterms + sigkills << " (" << sigterms << " SIGTERM, " << sigkills
              << " SIGKILL)\n";
    std::cout << "lost:         " << found.Lost << "\n";
    std::cout << "stale:        " << found.Stale << "\n";
    std::cout << "mapped twice: " << found.MappedTwice << "\n";
    std::cout << "duplicated:   " << found.Duplicated << "\n";
    std::cout << "named:        " << found.Named << "\n";
    for (const std::string& line : found.Details) std::cout << "  " << line << "\n";
    // Duplicates alone do not fail the soak; only duplicates the program did not name do, together
    // with lost, stale or double-mapped rows and a loop that never went quiet.
    const bool held =
        quiet && found.Lost == 0 && found.Stale == 0 && found.MappedTwice == 0 && found.Unnamed == 0;
    if (!quiet) std::cout << "the clean cycles still sent something after " << clean << " cycles\n";
    std::cout << (held ? "HELD" : "FAILED") << std::endl;
    return held ? 0 : 1;
}

}  // namespace

// Returns 2 for bad arguments or any exception, 1 when the findings fail, and 0 when they hold.
int main(int argc, char** argv) {
    Options options;
    try {
        options = Parse(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::cerr << "shop-day-soak: " << error.what() << "\n" << Usage;
        return 2;
    }
    try {
        return Soak(options);
    } catch (const std::exception& error) {
        std::cerr << "shop-day-soak: " << error.what() << "\n";
        return 2;
    }
}
