#pragma once

#include <string>
#include <vector>

namespace quorvel::catalogue::select_list {

// One select item as it reads in an SQL text: what stands before "as", and the alias.
struct ParsedItem {
    std::string Source;  // "MOEDA.MOE_TIPO", or the whole sub-select of a mapped key
    std::string Alias;
};

// The items of a catalogue text, in order, read from the text itself.
std::vector<ParsedItem> ParseSelectList(const std::string& sql);

// The column an item reads: "MOE_TIPO" for "MOEDA.MOE_TIPO", and for a mapped key the
// local column the sub-select compares with.
std::string SourceColumn(const ParsedItem& item);

// The table whose remote identifier a mapped item yields; empty for a plain column.
std::string MappedTable(const ParsedItem& item);

// The text with every run of blanks made one blank.
std::string SingleBlanks(const std::string& text);

}  // namespace quorvel::catalogue::select_list
