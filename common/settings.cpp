/*
 * Parses integracao.ini. Each line is trimmed and split at '=', and its key is looked up without
 * regard to case in the Keys table, whose Apply function parses the value and stores it in the
 * Settings. Value parsers throw BadValue, which ParseSettings catches and raises again as
 * Exception with the file, line and key. ReadSettings reads the whole file before parsing.
 */
#include "common/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/exception.h"

namespace quorvel::common {

namespace {

// A value that its key does not accept; the text says what the key expects.
struct BadValue {
    // Text that follows "expected" in the error message.
    std::string Expected;
};

int DaysValue(const std::string& value) {
    constexpr int MaxDays = 36500;
    int days = -1;
    // The whole value must parse. "3x" fails the end check, "+5" is rejected by from_chars, and a
    // number too large for int sets an error.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), days);
    if (error != std::errc() || end != value.data() + value.size() || days < 0 || days > MaxDays)
        throw BadValue{"a whole number of days from 0 (keep every file) to " + std::to_string(MaxDays)};
    return days;
}

int InFlightValue(const std::string& value) {
    constexpr int MaxInFlight = 16;
    int inFlight = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), inFlight);
    // From 1 to 16.
    if (error != std::errc() || end != value.data() + value.size() || inFlight < 1 || inFlight > MaxInFlight)
        throw BadValue{"a whole number of requests from 1 (one at a time) to " + std::to_string(MaxInFlight)};
    return inFlight;
}

// A whole number of minutes from 1 to maxMinutes; `upTo` says the upper end in the error.
int MinutesValue(const std::string& value, int maxMinutes, std::string_view upTo) {
    int minutes = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), minutes);
    // For IntervaloMinutos, "25" is above 20 and gives the message "from 1 to 20".
    if (error != std::errc() || end != value.data() + value.size() || minutes < 1 || minutes > maxMinutes)
        throw BadValue{"a whole number of minutes from 1 to " + std::string(upTo)};
    return minutes;
}

struct Key {
    const char* Name;
    // Parses the value and stores it in its member, or throws BadValue.
    void (*Apply)(Settings& settings, const std::string& value);  // throws BadValue
};

// Every key the file may hold; anything else is an error.
const Key Keys[] = {
    {"PastaLogs", [](Settings& settings, const std::string& value) { settings.PastaLogs = value; }},
    {"DiasLogs", [](Settings& settings, const std::string& value) { settings.DiasLogs = DaysValue(value); }},
    {"RequisicoesSimultaneas",
     [](Settings& settings, const std::string& value) {
         settings.RequisicoesSimultaneas = InFlightValue(value);
     }},
    {"LimiteTransacaoLonga",
     [](Settings& settings, const std::string& value) {
         // 7 * 24 * 60 = 10080 minutes, one week.
         settings.LimiteTransacaoLonga = MinutesValue(value, 7 * 24 * 60, "10080 (a week)");
     }},
    {"IntervaloMinutos",
     [](Settings& settings, const std::string& value) {
         settings.IntervaloMinutos = MinutesValue(value, 20, "20");
     }},
};

std::string Trimmed(std::string_view text) {
    // Strips the CR of CRLF files as well as blanks, so "  DiasLogs=30\r" gives "DiasLogs=30". A
    // line of blanks only gives an empty string.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

bool SameKey(std::string_view a, std::string_view b) {
    // The four-iterator std::equal also compares lengths. Casting to unsigned char keeps bytes
    // above 127 from being passed to tolower as negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

Settings ParseSettings(std::string_view text, const std::string& fileName) {
    // A byte-order mark, as some editors write one at the start of a UTF-8 file.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Settings settings;
    // Indexed in step with Keys, so a key set twice is caught even when its case differs.
    bool seen[std::size(Keys)] = {};
    int lineNumber = 0;
    std::size_t start = 0;
    // Using <= lets a last line without '\n' be read. A text that ends in '\n' yields one extra
    // empty line, which is skipped.
    while (start <= text.size()) {
        // When find returns npos, min clamps the end to the size.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        // The line is already trimmed, so leading blanks before '#' or ';' do not matter. A '#'
        // after a value stays part of the value.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;

        const std::string where = fileName + ", line " + std::to_string(lineNumber) + ": ";
        const auto equals = line.find('=');
        if (equals == std::string::npos) throw Exception(where + "\"" + line + "\" is not a key=value line");
        // Trimming each side lets "DiasLogs = 30" match.
        const std::string name = Trimmed(std::string_view(line).substr(0, equals));
        const std::string value = Trimmed(std::string_view(line).substr(equals + 1));
        const auto key = std::find_if(std::begin(Keys), std::end(Keys),
                                      [&](const Key& candidate) { return SameKey(candidate.Name, name); });
        if (key == std::end(Keys)) throw Exception(where + "unknown key \"" + name + "\"");
        bool& keySeen = seen[key - std::begin(Keys)];
        // The message names the key as the table spells it, not as the file wrote it.
        if (keySeen) throw Exception(where + "key \"" + key->Name + "\" is set a second time");
        keySeen = true;
        try {
            key->Apply(settings, value);
        } catch (const BadValue& bad) {
            throw Exception(where + "\"" + value + "\" is not a valid " + key->Name + " (expected " +
                            bad.Expected + ")");
        }
    }
    return settings;
}

Settings ReadSettings(const std::string& folder) {
    const std::string path = folder + SettingsFileName;
    std::error_code error;
    // The error_code form does not throw. Only not_found gives the defaults; any other status
    // falls through to the open below.
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found) return {};
    std::ifstream file(path, std::ios::binary);
    // errno is left by the failed open.
    if (!file) throw Exception("Cannot open the settings file " + path + ": " + std::strerror(errno));
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) throw Exception("Cannot read the settings file " + path);
    // The full path is passed as fileName, so parse errors name it.
    return ParseSettings(content.str(), path);
}

}  // namespace quorvel::common
