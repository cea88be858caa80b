/*
 * Reads an SQL text back into its select items and picks apart each item's source, for the
 * catalogue tests.
 */
#include "select_list.h"

#include <regex>

namespace quorvel::catalogue::select_list {

std::vector<ParsedItem> ParseSelectList(const std::string& sql) {
    // The list ends at the first FROM after the last quote-and-blank pair, so any FROM inside a
    // mapped sub-select is passed over. With no such pair, find starts at npos and the whole text
    // is taken.
    const auto from = sql.find(" FROM ", sql.rfind("\" "));
    const std::string list = sql.substr(0, from);
    // An item is either a sub-select in parentheses (holding at most one inner pair) or one qualified name,
    // then as/AS and the alias.
    static const std::regex item(
        R"(((?:\(SELECT (?:[^()]|\([^()]*\))*\))|[A-Z_0-9.]+)\s+(?:as|AS)\s+"([^"]*)\")");
    std::vector<ParsedItem> items;
    for (std::sregex_iterator it(list.begin(), list.end(), item), end; it != end; ++it) {
        // Group 1 is the source and group 2 is the alias between the quotes.
        items.push_back({(*it)[1], (*it)[2]});
    }
    return items;
}

std::string SourceColumn(const ParsedItem& item) {
    std::string source = item.Source;
    // Drops a sub-select's closing parenthesis, so a source ending in = PEDVENDA.CODPESSOA) gives
    // CODPESSOA; with no dot, the whole source is returned.
    if (!source.empty() && source.back() == ')') source.pop_back();
    return source.substr(source.rfind('.') + 1);
}

std::string MappedTable(const ParsedItem& item) {
    static const std::regex mapped(
        R"(^\(SELECT MAX\(INTEGRACAO\.ID\) FROM INTEGRACAO WHERE INTEGRACAO\.TABELA = '([A-Z_]+)')");
    std::smatch match;
    return std::regex_search(item.Source, match, mapped) ? match[1].str() : std::string();
}

std::string SingleBlanks(const std::string& text) {
    // Only spaces are joined; tabs and line breaks stay as they are.
    static const std::regex blanks(" +");
    return std::regex_replace(text, blanks, " ");
}

}  // namespace quorvel::catalogue::select_list
