// Reads the first worksheet of an .xlsx workbook (a zip of XML parts) into a sparse table of cell
// texts. Shared strings, inline strings, numbers, booleans and formula results are read; styles
// (dates, number formats) are not applied.
#pragma once

#include <map>
#include <string>

namespace core_detail {

/// row -> column -> text; rows and columns are zero-based. Cells without a value are absent.
using CellTable = std::map<int, std::map<int, std::string>>;

/// Throws engine::IOException when the file is missing or is not a readable workbook.
CellTable ReadFirstSheet(const std::string& path);

/// Zero-based (row, column) of a cell reference like "B3"; false when the text is no reference.
bool ParseCellReference(const std::string& reference, int& row, int& column);

}  // namespace core_detail
