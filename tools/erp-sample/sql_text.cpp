/*
 * Builds SQL text fragments: quoted literals and CASE expressions whose branches are numbered from
 * 0.
 */
#include "tools/erp-sample/sql_text.h"

namespace quorvel::erp_sample {

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        // Each apostrophe is doubled, so D'x becomes 'D''x'; no other byte is changed.
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

std::string CaseOf(std::string_view selector, const std::vector<std::string>& values) {
    std::string sql = "CASE " + std::string(selector);
    // Branches are numbered by position: two values give WHEN 0 THEN the first and WHEN 1 THEN the
    // second.
    for (size_t i = 0; i < values.size(); ++i) sql += " WHEN " + std::to_string(i) + " THEN " + values[i];
    return sql + " END";
}

std::string CaseOfTexts(std::string_view selector, const std::vector<std::string>& texts) {
    std::vector<std::string> literals;
    literals.reserve(texts.size());
    for (const auto& text : texts) literals.push_back(Quoted(text));
    return CaseOf(selector, literals);
}

}  // namespace quorvel::erp_sample
