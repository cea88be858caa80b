// erp-sample: builds a Firebird database with the ERP schema and the deterministic data of a
// Brazilian restaurant, for demonstrations, manual runs and benchmarks.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "common/code_page.h"
#include "common/exception.h"
#include "data/connection.h"
#include "tools/erp-sample/bulk_data.h"
#include "tools/erp-sample/forced_writes.h"
#include "tools/erp-sample/reference_data.h"
#include "tools/erp-sample/sample_size.h"
#include "tools/erp-schema/erp_schema.h"

namespace {

using namespace quorvel;

// Printed to standard output for --help, and to standard error after the message for a usage
// mistake.
const char* const Usage =
    "usage: erp-sample --out FILE --size N [--url URL] [--login LOGIN] [--password PASSWORD]\n"
    "                  [--db-user USER] [--db-password PASSWORD]\n"
    "\n"
    "Creates FILE (a local path, or host:path through a Firebird server) with the ERP schema and\n"
    "the data of a restaurant: N persons, N products, 3 N orders from October 2023 to June 2024\n"
    "with 10 N items and their closings, 5 + N/20 tables (at most 100) and fixed reference and\n"
    "parameter rows. N runs from 1 to 1000000. The general-parameter record points the integration\n"
    "at URL with LOGIN and PASSWORD (UTF-8 arguments, stored as Windows-1252) and holds no token.\n"
    "FILE must not exist yet.\n";

// Defaults apply to every option not given; the service defaults are plain ASCII, while given
// service values go through Cp1252Argument.
struct Options {
    std::string Out;
    int Size = 0;
    erp_sample::ServiceSettings Service{"https://127.0.0.1:8443/api", "gerente@saborcaseiro.com.br",
                                        "quorvel"};
    std::string DbUser = "SYSDBA";
    std::string DbPassword = "masterkey";
};

class UsageError : public common::Exception {
public:
    using common::Exception::Exception;
};

// Text that Utf8ToCp1252 cannot convert is a usage error naming the option, so it is reported with
// the usage text and exit code 2.
std::string Cp1252Argument(const std::string& name, const std::string& value) {
    auto converted = common::Utf8ToCp1252(value);
    if (!converted) throw UsageError(name + " is not valid UTF-8 text");
    return *converted;
}

int SizeArgument(const std::string& value) {
    std::size_t used = 0;
    long size = 0;
    try {
        // used counts the characters stol consumed: "12x" leaves used at 2, not 3, and is rejected
        // below. Non-numeric or out-of-range input throws, and resetting used to 0 makes it fail
        // the same check.
        size = std::stol(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Compared with MaximoN while still a long, so values too big for int never reach the cast.
    if (used != value.size() || size < 1 || size > erp_sample::SampleSize::MaximoN)
        throw UsageError("--size must be a whole number from 1 to " +
                         std::to_string(erp_sample::SampleSize::MaximoN) + ", not \"" + value + "\"");
    return static_cast<int>(size);
}

// Nothing when help was asked for.
std::optional<Options> ParseOptions(int argc, char** argv) {
    std::map<std::string, std::string> values;
    // Every option takes the next argument as its value, whatever it looks like: in "--out --help"
    // the help flag becomes the file name. A repeated option keeps its last value, and --help
    // counts only if reached before any error.
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") return std::nullopt;
        static const char* const known[] = {"--out",      "--size",    "--url",        "--login",
                                            "--password", "--db-user", "--db-password"};
        if (std::find(std::begin(known), std::end(known), name) == std::end(known))
            throw UsageError("unknown argument \"" + name + "\"");
        if (i + 1 == argc) throw UsageError(name + " needs a value");
        values[name] = argv[++i];
    }
    if (!values.count("--out")) throw UsageError("--out is required");
    if (!values.count("--size")) throw UsageError("--size is required");

    Options options;
    options.Out = values["--out"];
    options.Size = SizeArgument(values["--size"]);
    if (values.count("--url")) options.Service.Url = Cp1252Argument("--url", values["--url"]);
    if (values.count("--login")) options.Service.Login = Cp1252Argument("--login", values["--login"]);
    if (values.count("--password"))
        options.Service.Password = Cp1252Argument("--password", values["--password"]);
    if (values.count("--db-user")) options.DbUser = values["--db-user"];
    if (values.count("--db-password")) options.DbPassword = values["--db-password"];
    return options;
}

// A colon marks host:path, a database reached through a server; only paths without one are checked
// for existence and removed on failure.
bool IsLocalPath(const std::string& database) {
    return database.find(':') == std::string::npos;
}

// Timing starts when the object is constructed.
class Stopwatch {
public:
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void Fill(const Options& options) {
    data::Connection connection;
    connection.SetParams(
        {"Database=" + options.Out, "User_Name=" + options.DbUser, "Password=" + options.DbPassword});
    // Every row gets the modification time the sample gives it, not the moment it was generated.
    connection.Execute("SELECT RDB$SET_CONTEXT('USER_SESSION', 'QRV_KEEP', '1') FROM RDB$DATABASE");

    // The reference rows go in first and are timed as one step; each bulk statement is then timed
    // on its own line under its label, padded to 40 columns.
    Stopwatch watch;
    for (const auto& statement : erp_sample::ReferenceStatements(options.Service))
        connection.Execute(statement);
    std::printf("%-40s %7.1f s\n", "reference and parameter rows", watch.Seconds());
    for (const auto& statement : erp_sample::BulkStatements(erp_sample::SampleSize::For(options.Size))) {
        Stopwatch step;
        connection.Execute(statement.Sql);
        std::printf("%-40s %7.1f s\n", statement.Label.c_str(), step.Seconds());
    }
    connection.Close();
}

void Build(const Options& options) {
    if (IsLocalPath(options.Out) && std::filesystem::exists(options.Out))
        throw common::Exception(options.Out + " already exists; erp-sample never overwrites a database");
    Stopwatch watch;
    try {
        // Forced writes go off only after the schema exists and back on only after the fill
        // succeeded; that last step is inside the try, so its failure also removes the file.
        erp_schema::CreateErpDatabase(options.Out, options.DbUser, options.DbPassword);
        erp_sample::SetForcedWrites(options.Out, options.DbUser, options.DbPassword, false);
        Fill(options);
        erp_sample::SetForcedWrites(options.Out, options.DbUser, options.DbPassword, true);
    } catch (...) {
        // A half-filled sample is worth nothing; only a file made by this run is removed.
        if (IsLocalPath(options.Out)) {
            std::error_code ignored;
            // The error-code form keeps a failed removal from throwing over the original
            // exception, which is rethrown unchanged.
            std::filesystem::remove(options.Out, ignored);
        }
        throw;
    }
    // Recomputed from the same N, so the printed counts match the sizes BulkStatements was given.
    const auto size = erp_sample::SampleSize::For(options.Size);
    std::printf("%s: %d persons, %d products, %d orders, %d order items in %.1f s\n", options.Out.c_str(),
                size.Pessoas, size.Produtos, size.Pedidos, size.Itens, watch.Seconds());
}

}  // namespace

// Exit codes: 2 for a usage error, 0 for help or success, 1 for any std::exception from the build.
int main(int argc, char** argv) {
    std::optional<Options> options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "erp-sample: " << error.Message() << "\n\n" << Usage;
        return 2;
    }
    if (!options) {
        std::cout << Usage;
        return 0;
    }
    try {
        Build(*options);
    } catch (const std::exception& error) {
        std::cerr << "erp-sample: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
