/*
 * Opens the workbook as a zip archive, parses its XML parts and walks the first sheet into a
 * sparse table of texts. ReadFirstSheet drives the work: it loads the shared strings first,
 * because cells refer to them by index, and then finds the sheet part through the workbook part
 * and its relations. Parts pass through ReadPart for the bytes and ParsePart for the XML tree.
 * Broken structure ends in Fail, which throws, so a caller gets a complete table or an exception.
 */
#include "services/detail/xlsx_sheet.h"

#include <zip.h>

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "services/detail/number_text.h"
#include "engine/exception.h"

namespace core_detail {

namespace {

// Workbook parts are small; a larger part is refused rather than inflated into memory.
constexpr zip_uint64_t kMaxPartBytes = 256u * 1024u * 1024u;
// The last cell of this grid is XFD1048576.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// Discards instead of closing, since the archive is only read and has no changes to write back. It
// also runs when Fail throws past the handle.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw engine::IOException("Cannot read workbook '" + path + "': " + what);
}

// Gives false only when the part cannot be looked up, which lets ParsePart treat an optional part
// as empty. Other failures throw.
bool ReadPart(zip_t* archive, const std::string& name, std::string& out, const std::string& path) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0) return false;
    // The size must be known and bounded here, because it sets the length of the buffer below.
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > kMaxPartBytes)
        Fail(path, "part " + name + " too large");
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (file == nullptr) Fail(path, "cannot open part " + name);
    out.assign(static_cast<std::size_t>(stat.size), '\0');
    zip_int64_t total = 0;
    // One zip_fread may return fewer bytes than asked for, so reading goes on until the stated
    // size is reached. An early end or an error leaves total short, which the check after the loop
    // reports.
    while (static_cast<zip_uint64_t>(total) < stat.size) {
        const zip_int64_t n =
            zip_fread(file, out.data() + total, stat.size - static_cast<zip_uint64_t>(total));
        if (n <= 0) break;
        total += n;
    }
    // Closed before the size check, because Fail throws and would skip the close.
    zip_fclose(file);
    if (static_cast<zip_uint64_t>(total) != stat.size) Fail(path, "part " + name + " is truncated");
    return true;
}

pugi::xml_document ParsePart(zip_t* archive, const std::string& name, const std::string& path,
                             bool required) {
    pugi::xml_document doc;
    std::string text;
    if (!ReadPart(archive, name, text, path)) {
        if (required) Fail(path, "missing part " + name);
        // The empty document needs no special handling: looking up children in it gives null
        // nodes, and loops over those run zero times.
        return doc;
    }
    // parse_ws_pcdata keeps text made only of blanks, so a string item holding a single space is
    // not lost. load_buffer copies its input, so the document may outlive the local text.
    const auto result =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!result) Fail(path, "part " + name + " is not XML (" + result.description() + ")");
    return doc;
}

// Element name without its namespace prefix, so "x:row" and "row" match alike.
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Gives a null node when nothing matches. Null nodes have no children, so calls can be nested and
// only the final result tested.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view name) {
    for (auto child : node.children()) {
        if (LocalName(child) == name) return child;
    }
    return {};
}

// Drops the prefix as LocalName does, so "r:id" is found as "id". The whole remaining name must
// match, so "sheetId" is not taken for it.
pugi::xml_attribute Attribute(const pugi::xml_node& node, std::string_view name) {
    for (auto attribute : node.attributes()) {
        std::string_view attributeName = attribute.name();
        const auto colon = attributeName.find(':');
        if (colon != std::string_view::npos) attributeName = attributeName.substr(colon + 1);
        if (attributeName == name) return attribute;
    }
    return {};
}

// Text of a string item: its plain <t>, or its rich-text runs joined; phonetic runs are left out.
std::string StringItemText(const pugi::xml_node& item) {
    std::string text;
    for (auto child : item.children()) {
        const auto name = LocalName(child);
        if (name == "t") {
            text += child.text().get();
        } else if (name == "r") {
            text += Child(child, "t").text().get();
        }
    }
    return text;
}

// A target in the relations is relative to xl/, or absolute from the package root.
std::string ResolveTarget(const std::string& target) {
    // Zip entry names have no leading slash: "/xl/worksheets/sheet1.xml" loses it, while
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
    if (!target.empty() && target.front() == '/') return target.substr(1);
    return "xl/" + target;
}

// Takes two steps: the first sheet entry gives a relation id, and the relation with that id gives
// the part's path. The first sheet is the first one listed, whatever its part is called.
std::string FirstSheetPart(zip_t* archive, const std::string& path) {
    const auto workbook = ParsePart(archive, "xl/workbook.xml", path, true);
    const auto sheets = Child(Child(workbook, "workbook"), "sheets");
    const auto first = Child(sheets, "sheet");
    if (!first) Fail(path, "the workbook lists no sheet");
    const std::string relationId = Attribute(first, "id").value();
    const auto relations = ParsePart(archive, "xl/_rels/workbook.xml.rels", path, true);
    for (auto relation : Child(relations, "Relationships").children()) {
        if (LocalName(relation) == "Relationship" && relationId == relation.attribute("Id").value()) {
            return ResolveTarget(relation.attribute("Target").value());
        }
    }
    Fail(path, "no relation for the first sheet");
}

std::string CellText(const pugi::xml_node& cell, const std::vector<std::string>& sharedStrings,
                     const std::string& path) {
    const std::string type = cell.attribute("t").value();
    if (type == "inlineStr") return StringItemText(Child(cell, "is"));
    const auto valueNode = Child(cell, "v");
    const std::string value = valueNode.text().get();
    if (type == "s") {
        const auto index = ParseInt32(value);
        // The index counts from zero, so with three shared strings 0 to 2 pass and 3 fails.
        if (!index || *index < 0 || static_cast<std::size_t>(*index) >= sharedStrings.size()) {
            Fail(path, "shared string index '" + value + "' out of range");
        }
        return sharedStrings[static_cast<std::size_t>(*index)];
    }
    if (type == "b") return value == "1" ? "True" : "False";
    // Formula strings and error texts return before the number step, so a formula result "007" is
    // not turned into "7".
    if (type == "str" || type == "e") return value;
    if (value.empty()) return value;
    // Numbers are kept as the shortest text of their value, the way a reader of cells as text gives them.
    const auto number = ParseDouble(value);
    // A stored "1.50" becomes "1.5"; text that does not parse as a number is kept unchanged.
    return number ? FormatDouble(*number) : value;
}

}  // namespace

// Reads the letters as base-26 digits with A as 1, then the digits as a one-based row. "AB12"
// gives 1 * 26 + 2 = 28, so column 27 and row 11. Lower-case letters and "$" are refused, and the
// outputs are written only on success.
bool ParseCellReference(const std::string& reference, int& row, int& column) {
    std::size_t i = 0;
    long long col = 0;
    while (i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z') {
        col = col * 26 + (reference[i] - 'A' + 1);
        // Testing inside the loop keeps the sum small however long the text is, so it cannot
        // overflow; the row loop does the same.
        if (col > kMaxColumns) return false;
        ++i;
    }
    if (i == 0 || i == reference.size()) return false;
    long long r = 0;
    for (; i < reference.size(); ++i) {
        if (reference[i] < '0' || reference[i] > '9') return false;
        r = r * 10 + (reference[i] - '0');
        if (r > kMaxRows) return false;
    }
    // Row numbers start at 1; a zero would come out as row -1.
    if (r == 0) return false;
    row = static_cast<int>(r - 1);
    column = static_cast<int>(col - 1);
    return true;
}

CellTable ReadFirstSheet(const std::string& path) {
    int error = 0;
    ZipHandle archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, error);
        // Copied into a string because zip_error_fini releases the message.
        const std::string what = zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        Fail(path, what);
    }

    std::vector<std::string> sharedStrings;
    const auto shared = ParsePart(archive.get(), "xl/sharedStrings.xml", path, false);
    for (auto item : Child(shared, "sst").children()) {
        // An item with empty text still takes its slot, since cells refer to strings by position.
        if (LocalName(item) == "si") sharedStrings.push_back(StringItemText(item));
    }

    const auto sheet = ParsePart(archive.get(), FirstSheetPart(archive.get(), path), path, true);
    CellTable table;
    int nextRow = 0;
    for (auto rowNode : Child(Child(sheet, "worksheet"), "sheetData").children()) {
        if (LocalName(rowNode) != "row") continue;
        // A row without a number follows the one before it: after r="5" (index 4) comes index 5.
        // Cells without a reference continue in the same way within their row.
        int row = nextRow;
        if (auto r = rowNode.attribute("r")) {
            const auto parsed = ParseInt32(r.value());
            if (!parsed || *parsed < 1 || *parsed > kMaxRows)
                Fail(path, std::string("bad row number ") + r.value());
            row = *parsed - 1;
        }
        nextRow = row + 1;
        int nextColumn = 0;
        for (auto cell : rowNode.children()) {
            if (LocalName(cell) != "c") continue;
            int column = nextColumn;
            if (auto reference = cell.attribute("r")) {
                int cellRow = 0;
                // Only the column is taken from the reference; the row stays that of the enclosing
                // row element.
                if (!ParseCellReference(reference.value(), cellRow, column)) {
                    Fail(path, std::string("bad cell reference ") + reference.value());
                }
            }
            // Parsed references are already within the limit, so this catches a cell without a
            // reference that follows the last column.
            if (column >= kMaxColumns) Fail(path, "too many columns");
            nextColumn = column + 1;
            std::string text = CellText(cell, sharedStrings, path);
            // Writing only non-empty texts keeps the table sparse: a row whose cells are all empty
            // gets no entry.
            if (!text.empty()) table[row][column] = std::move(text);
        }
    }
    return table;
}

}  // namespace core_detail
