// Writes small .xlsx workbooks for tests: one sheet of cells given as (reference, kind, text).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct XlsxCell {
    enum class Kind { Shared, Inline, Number, Boolean, RichShared };
    std::string reference;  // "B3"
    Kind kind;
    std::string text;
};

struct XlsxOptions {
    /// Name of the worksheet part under xl/worksheets/; the relations point at it.
    std::string sheetPart = "sheet1.xml";
    /// Write an absolute relation target ("/xl/worksheets/...") instead of a relative one.
    bool absoluteTarget = false;
    /// Write a second sheet, listed after the first, that the reader must not take.
    bool decoySecondSheet = true;
};

/// Writes the workbook to path; throws std::runtime_error on failure.
void WriteXlsx(const std::string& path, const std::vector<XlsxCell>& cells, const XlsxOptions& options = {});

/// Writes an arbitrary zip with the given parts (name -> content).
void WriteZip(const std::string& path, const std::map<std::string, std::string>& parts);

}  // namespace testsupport
