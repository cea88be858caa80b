/*
 * Parses the quorvel-ciclo command line against one table of options, and the same table also
 * produces the --help text. Each row gives an option's name, its argument placeholder and count,
 * its help line, a function that writes it into CicloOptions, and whether it is an action. The
 * parser looks each argument up in the table, checks that enough arguments follow, refuses a
 * second action, applies the option and skips past its arguments. Anything that is neither an
 * option nor an option's argument is an error.
 */
#include "app/ciclo_options.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace quorvel::app {

namespace {

// One row of the option table. Arguments serves both as the usage placeholder and as the text of
// the missing-argument error.
struct Option {
    const char* Name;
    const char* Arguments;  // as shown in the usage text; empty for none
    // This is the number of argv entries after the option that Apply consumes; the parser skips
    // over them.
    int ArgumentCount;
    const char* Help;
    // Applies the option; args points at its ArgumentCount arguments.
    void (*Apply)(CicloOptions& options, const char* const* args);
    bool IsAction;  // an action excludes every other action
};

// Every option of the command, in the order --help lists them.
const Option Options[] = {
    {"--help", "", 0, "print this help and exit",
     [](CicloOptions& options, const char* const*) { options.Todo = CicloOptions::Action::Help; }, true},
    {"--version", "", 0, "print the program's version and exit",
     [](CicloOptions& options, const char* const*) { options.Todo = CicloOptions::Action::Version; }, true},
    {"--status", "", 0, "report the last cycle for monitoring (see Status below) and exit",
     [](CicloOptions& options, const char* const*) { options.Todo = CicloOptions::Action::Status; }, true},
    {"--reconhecer", "", 0, "acknowledge the possible duplicates at the service (see Status below) and exit",
     [](CicloOptions& options, const char* const*) { options.Todo = CicloOptions::Action::Acknowledge; },
     true},
    {"--dry-run", "", 0, "print what the next cycle would send, without sending or writing anything",
     [](CicloOptions& options, const char* const*) { options.Todo = CicloOptions::Action::DryRun; }, true},
    {"--explain", "TABLE KEY", 2, "print what the next cycle would do with one record, and why",
     [](CicloOptions& options, const char* const* args) {
         options.Todo = CicloOptions::Action::Explain;
         // Table and Key are taken from the two arguments that the parser has already checked are
         // present.
         options.Table = args[0];
         options.Key = args[1];
     },
     true},
    {"--como-root", "", 0, "run the cycle even as root on an installed system",
     [](CicloOptions& options, const char* const*) { options.ComoRoot = true; }, false},
    {"--verificar", "", 0, "check whether this installation is ready (see Readiness below) and exit",
     [](CicloOptions& options, const char* const*) { options.Todo = CicloOptions::Action::Verify; }, true},
};

// The lookup is a linear exact match, so prefixes, abbreviations and --name=value forms are not
// recognised: '--help=x' is an unknown option.
const Option* FindOption(std::string_view name) {
    const auto found =
        std::find_if(std::begin(Options), std::end(Options), [&](const Option& o) { return name == o.Name; });
    return found == std::end(Options) ? nullptr : found;
}

}  // namespace

// Parsing starts from the defaults (RunCycle, no root override), and each option overwrites them.
// --como-root is not an action, so it combines with any one action.
CicloOptions ParseCicloOptions(int argc, const char* const* argv) {
    CicloOptions options;
    const Option* action = nullptr;
    // Index 0 is the program name and is never examined.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const Option* option = FindOption(argument);
        if (option == nullptr) {
            // An argument beginning with '-' (a lone '-' included) is reported as an unknown
            // option; anything else is a stray argument.
            if (argument.starts_with("-")) throw UsageError("unknown option '" + std::string(argument) + "'");
            throw UsageError("unexpected argument '" + std::string(argument) + "'");
        }
        // argc - 1 - i is the number of arguments after this one. With argc 3 and '--explain' at i
        // 1, only 1 remains against the 2 needed, so '--explain needs TABLE KEY' is raised.
        if (argc - 1 - i < option->ArgumentCount)
            throw UsageError(std::string(option->Name) + " needs " + option->Arguments);
        if (option->IsAction) {
            // The first action is remembered so the error can name both. The same action given
            // twice is refused too, e.g. '--help and --help cannot be combined'.
            if (action != nullptr)
                throw UsageError(std::string(action->Name) + " and " + option->Name + " cannot be combined");
            action = option;
        }
        // argv + i + 1 points at the option's first argument; the count check above guarantees
        // ArgumentCount entries are there.
        option->Apply(options, argv + i + 1);
        // The consumed arguments are skipped, so an argument that looks like an option is taken as
        // data. For 'prog --explain --help X', Table is '--help', Key is 'X', and the loop ends.
        i += option->ArgumentCount;
    }
    return options;
}

std::string CicloUsage() {
    std::string text =
        "Usage: quorvel-ciclo [OPTION]...\n"
        "Runs one integration cycle of the ERP database named by database.ini: every changed row is sent\n"
        "to the service. The log goes to standard output, notices and errors to standard error.\n"
        "\n"
        "Options:\n";
    // Usage lines follow the table's order, so an option added to Options shows in --help with no
    // other change.
    for (const Option& option : Options) {
        std::string left = std::string("  ") + option.Name;
        if (*option.Arguments != '\0') left += std::string(" ") + option.Arguments;
        // The name column is padded to at least 24 characters, with at least two spaces before the
        // help. '  --help' (8) pads to 24, '  --explain TABLE KEY' (21) to 24, and a 23-character
        // column grows to 25.
        left.resize(std::max<std::size_t>(left.size() + 2, 24), ' ');
        text += left + option.Help + "\n";
    }
    // The QUORVEL_INSTALLED_*_DIR macros are joined by adjacent-literal concatenation, so each
    // must expand to a string literal.
    text +=
        "\n"
        "Exit status:\n"
        "  0  the cycle ran without errors\n"
        "  1  the cycle ran and some records failed (they are offered again next time)\n"
        "  2  the cycle could not run (start-up failure, missing setting, failed login, an error\n"
        "     that ended the cycle), SIGTERM or SIGINT stopped it, it was run as root on an installed\n"
        "     system without --como-root, or the command line is wrong\n"
        "  4  another instance was synchronising the same database: this cycle was skipped\n"
        "  5  the cycle ran, but status.json or the day's log file could not be written (the line on\n"
        "     standard error says which)\n"
        "\n"
        "Status (--status reads status.json, written after every cycle, and exits):\n"
        "  0  OK: the last cycle was clean\n"
        "  1  WARNING: the last cycle ran and some records failed, it or a later one was skipped\n"
        "     (status 4), it was stopped on request, or a warning is on record (missing indexes,\n"
        "     a log that cannot be written, ...), or records the service may hold twice are not yet\n"
        "     acknowledged\n"
        "  2  CRITICAL: the last cycle could not run\n"
        "  3  UNKNOWN: no cycle ended in the last 30 minutes, or no status on record\n"
        "A cycle after an abrupt end (a kill, a power cut) names in the log and in status.json the\n"
        "records whose creation it interrupted, which the service may hold twice. --reconhecer\n"
        "acknowledges them once checked at the service: exit 0, or 2 when status.json cannot be\n"
        "read or written.\n"
        "\n"
        "Questions (--dry-run, --explain TABLE KEY): they only read the database (read-only\n"
        "transactions), log in to nothing and send nothing; the answer, in Portuguese like the log, goes\n"
        "to standard output. Exit 0 with an answer, 2 without one (start-up failure, unknown table or\n"
        "key). KEY is the record's local key (the table's key column, as in INTEGRACAO.CODIGO).\n"
        "\n"
        "Readiness (--verificar changes nothing: it sends no record and writes nothing): one line per\n"
        "check, OK, AVISO or ERRO with what to do, for database.ini and integracao.ini, the state\n"
        "folder, the database (attachment, schema, rights, indexes), PAR_GERAL and the service, and the\n"
        "ways the program is set up to run. Exit 0 when all are OK, 1 with an AVISO, 2 with an ERRO.\n"
        "\n"
        "Files: with QUORVEL_DIR set, everything is in that folder. Installed in\n"
        "  " QUORVEL_INSTALLED_BIN_DIR
        ", the settings (database.ini, integracao.ini) are read from\n"
        "  " QUORVEL_INSTALLED_CONFIG_DIR
        " and the work folders, logs/ and status.json are in\n"
        "  " QUORVEL_INSTALLED_STATE_DIR
        ".\n"
        "Anywhere else, everything is in the executable's folder.\n";
    return text;
}

}  // namespace quorvel::app
