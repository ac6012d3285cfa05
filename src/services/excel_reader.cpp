/*
 * Turns the sparse cell table of a workbook's first sheet into objects keyed by integer id.
 * ReadWorkbook finds the header row, lists its tags by their distance from the id column, then
 * builds one object per row below, matching cells to tags by that distance. Lookups never insert:
 * a missing tag gives a shared empty element and a missing id gives null. Bad numbers and
 * duplicates are logged and reading goes on, while an unreadable workbook throws.
 */
#include "services/excel_reader.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "services/detail/number_text.h"
#include "services/detail/xlsx_sheet.h"

const ExcelElement ExcelElement::empty;

int ExcelElement::intValue() const {
    if (const auto value = core_detail::ParseInt32(m_element)) return *value;
    engine::Debug::LogError("Input string was not in a correct format: '" + m_element + "'");
    return 0;
}

float ExcelElement::floatValue() const {
    if (const auto value = core_detail::ParseFloat(m_element)) return *value;
    engine::Debug::LogError("Input string was not in a correct format: '" + m_element + "'");
    return 0.0f;
}

const ExcelElement& ExcelObject::operator[](const std::string& tag) const {
    const auto it = Content.find(tag);
    return it == Content.end() ? ExcelElement::empty : it->second;
}

// The pointer refers into DataDictionary, so it is valid only while that entry exists.
const ExcelObject* ExcelContent::GetObjectByID(int key) const {
    const auto it = DataDictionary.find(key);
    return it == DataDictionary.end() ? nullptr : &it->second;
}

namespace {

const std::string& CellAt(const core_detail::CellTable& table, int row, int column) {
    // Static, so that the reference returned for an absent cell stays valid after the call.
    static const std::string kEmpty;
    const auto r = table.find(row);
    if (r == table.end()) return kEmpty;
    const auto c = r->second.find(column);
    return c == r->second.end() ? kEmpty : c->second;
}

}  // namespace

ExcelContent ExcelReader::ReadWorkbook(const std::string& path) {
    const auto table = core_detail::ReadFirstSheet(path);
    ExcelContent content;

    // The last row holding an "ID@" cell is the header; its first such cell is the id column.
    int headerRow = 0;
    // With no "ID@" cell in the sheet, row 0 serves as the header and column 0 as the id column.
    int idColumn = 0;
    for (const auto& [row, cells] : table) {
        for (const auto& [column, text] : cells) {
            if (text == "ID@") {
                headerRow = row;
                idColumn = column;
                // Leaves only the inner loop, so later rows are still searched: with "ID@" in rows
                // 0 and 2, row 2 becomes the header and data starts at row 3.
                break;
            }
        }
    }

    const auto header = table.find(headerRow);
    if (header != table.end() && !header->second.empty()) {
        const int lastColumn = header->second.rbegin()->first;
        // Position p in TagList stands for column idColumn + p, so gaps must be filled with empty
        // tags. A header with "ID@" in column 1 and "Name" in column 3 gives "ID@", "", "Name".
        for (int column = idColumn; column <= lastColumn; ++column) {
            content.TagList.push_back(CellAt(table, headerRow, column));
        }
    }

    // Each tag's first column; a later column with the same tag is a duplicate whose cells are
    // reported and not kept (the row keeps the first, as with any repeated key).
    std::map<std::string, std::size_t> firstPosition;
    std::vector<bool> duplicate(content.TagList.size(), false);
    for (std::size_t p = 0; p < content.TagList.size(); ++p) {
        const std::string& tag = content.TagList[p];
        // Empty tags are left out, or every second gap in the header would count as a duplicate.
        if (!tag.empty() && !firstPosition.emplace(tag, p).second) duplicate[p] = true;
    }

    for (auto it = table.upper_bound(headerRow); it != table.end(); ++it) {
        const int row = it->first;
        const auto id = core_detail::ParseInt32(CellAt(table, row, idColumn));
        // Rows whose id is blank, zero or not an integer are skipped without a log entry.
        if (!id || *id == 0) continue;
        // The first row with an id wins; later ones are reported and dropped whole.
        if (content.DataDictionary.count(*id) != 0) {
            engine::Debug::LogError("ID " + std::to_string(*id) + " duplicated");
            continue;
        }
        ExcelObject object;
        object.id = *id;
        // Only the row's real cells: an empty cell reads as ExcelElement::empty all the same, and a
        // far-away header must not multiply every row by its width.
        const auto& cells = it->second;
        // Starts at the id column, so cells to its left are ignored and the id's own text is
        // stored under its tag too.
        for (auto cell = cells.lower_bound(idColumn); cell != cells.end(); ++cell) {
            const auto p = static_cast<std::size_t>(cell->first - idColumn);
            // Cells come in column order, so the first one past the header's last tag ends the
            // row.
            if (p >= content.TagList.size()) break;
            const std::string& tag = content.TagList[p];
            if (tag.empty()) continue;
            if (duplicate[p]) {
                engine::Debug::LogError("An item with the same key has already been added. Key: " + tag);
                engine::Debug::LogError("Adding element issue: " + tag + ", " + cell->second);
                continue;
            }
            object.Content.emplace(tag, ExcelElement(cell->second));
        }
        content.DataDictionary.emplace(*id, std::move(object));
    }
    return content;
}

ExcelContent ExcelReader::ReadFile(const std::string& fileName) {
    // Comes first, so a refused name throws before a path is made from it.
    engine::CheckResourcePath(fileName);
    return ReadWorkbook((engine::Resources::root() / ".." / "DataSheet" / (fileName + ".xlsx")).string());
}
