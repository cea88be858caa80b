/*
 * Turns the program's arguments into StandinOptions plus two flags. Arguments are read as option
 * and value pairs, except --dump-summary and --help; --help returns at once, skipping every later
 * check. An unknown or valueless option, a bad number, a lone --cert or --key, or no --account at
 * all throws std::invalid_argument.
 */
#include "tools/balcora-standin/command_line.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace quorvel::standin {

const char* const Usage =
    "usage: balcora-standin [--port N] [--cert FILE --key FILE] --account EMAIL:PASSWORD...\n"
    "                       [--token-lifetime SECONDS] [--id-base N] [--dump-summary]\n"
    "  --port N            port on 127.0.0.1; 0 (the default) picks a free one\n"
    "  --cert, --key       serve HTTPS with this PEM certificate and private key\n"
    "  --account E:P       an account that may log in; the password is everything after the first ':'\n"
    "  --token-lifetime S  seconds a token stays valid (default 3600)\n"
    "  --id-base N         first identifier of every resource (default 1000)\n"
    "  --dump-summary      on SIGINT or SIGTERM print what each resource received\n";

namespace {

int Number(const std::string& option, const std::string& text, int minimum, int maximum) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects an empty text, a partial parse such as "80x", an overflow and a value out of range;
    // "--port 70000" throws with the allowed range in the message.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < minimum ||
        value > maximum)
        throw std::invalid_argument(option + " needs a whole number from " + std::to_string(minimum) +
                                    " to " + std::to_string(maximum) + ", not \"" + text + "\"");
    return value;
}

Account ParseAccount(const std::string& text) {
    const std::size_t colon = text.find(':');
    // Splits at the first colon: "a@b:x:y" gives email "a@b" and password "x:y"; ":pw" and "a@b:"
    // are refused.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw std::invalid_argument("--account needs EMAIL:PASSWORD, not \"" + text + "\"");
    return {text.substr(0, colon), text.substr(colon + 1)};
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> arguments) {
    CommandLine result;
    StandinOptions& options = result.Options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--dump-summary") {
            result.DumpSummary = true;
            continue;
        }
        if (option == "--help" || option == "-h") {
            result.ShowHelp = true;
            return result;
        }
        // A last argument with no value fails here before its name is checked, so an unknown final
        // option gets this combined message.
        if (i + 1 == arguments.size())
            throw std::invalid_argument("unknown option or missing value: " + option);
        // Taking the value with ++i makes the loop skip it as an option.
        const std::string& value = arguments[++i];
        // A repeated option overwrites the earlier value, except --account, which adds another
        // account.
        if (option == "--port")
            options.Port = Number(option, value, 0, 65535);
        else if (option == "--cert")
            options.CertFile = value;
        else if (option == "--key")
            options.KeyFile = value;
        else if (option == "--account")
            options.Accounts.push_back(ParseAccount(value));
        else if (option == "--token-lifetime")
            options.TokenLifetime =
                std::chrono::seconds(Number(option, value, 1, std::numeric_limits<int>::max()));
        else if (option == "--id-base")
            options.IdBase = Number(option, value, 0, std::numeric_limits<int>::max() - 1);
        else
            throw std::invalid_argument("unknown option: " + option);
    }
    // Checked after the loop, so --cert and --key may come in any order.
    if (options.CertFile.empty() != options.KeyFile.empty())
        throw std::invalid_argument("--cert and --key go together");
    if (options.Accounts.empty()) throw std::invalid_argument("at least one --account is needed");
    return result;
}

}  // namespace quorvel::standin
