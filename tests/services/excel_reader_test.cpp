/*
 * Writes small workbooks to a temporary directory, reads them back through ExcelReader and
 * compares the tags, rows, cell texts and logged errors. Most tests describe cells as a list and
 * go through Read, so the archive and XML handling run along with the table logic. Others call the
 * reader directly to check file lookup or archives that are broken on purpose. Two kinds of
 * failure are kept apart: bad cells are logged or skipped and the rest is still read, while an
 * unusable workbook throws.
 */
#include "services/excel_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/exception.h"
#include "engine/resources.h"
#include "services/support/xlsx_writer.h"

namespace {

using testsupport::XlsxCell;
using Kind = testsupport::XlsxCell::Kind;

class ExcelReaderTest : public ::testing::Test {
protected:
    // Each call writes the same file name, so a test that needs several workbooks has to choose
    // its own paths, as the tests of unreadable files do.
    ExcelContent Read(const std::vector<XlsxCell>& cells, const testsupport::XlsxOptions& options = {}) {
        const auto path = dir.File("sheet.xlsx");
        testsupport::WriteXlsx(path, cells, options);
        return ExcelReader::ReadWorkbook(path);
    }
    // GoogleTest builds a new fixture for each test, so neither the files nor the captured log
    // carry over from one to the next.
    testsupport::TempDir dir;
    testsupport::LogCapture log;
};

TEST_F(ExcelReaderTest, ReadsEveryCellKindUnderTheHeader) {
    const auto content = Read({
        {"A1", Kind::Shared, "ID@"},
        {"B1", Kind::Shared, "Name"},
        {"C1", Kind::Inline, "Speed"},
        {"D1", Kind::Shared, "Flag"},
        {"E1", Kind::Shared, "Note"},
        {"A2", Kind::Number, "7"},
        {"B2", Kind::Shared, "Zoë l'été"},
        {"C2", Kind::Number, "6.5"},
        {"D2", Kind::Boolean, "1"},
        {"E2", Kind::RichShared, "Bold"},
        {"A3", Kind::Number, "8"},
        {"B3", Kind::Inline, "  padded  "},
        {"C3", Kind::Number, "1.0E-2"},
        {"D3", Kind::Boolean, "0"},
    });
    EXPECT_EQ(content.TagList, (std::vector<std::string>{"ID@", "Name", "Speed", "Flag", "Note"}));
    ASSERT_EQ(content.DataDictionary.size(), 2u);
    const ExcelObject* seven = content.GetObjectByID(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->GetElement("ID@"), "7");
    EXPECT_EQ(seven->GetElement("Name"), "Zoë l'été");
    EXPECT_FLOAT_EQ((*seven)["Speed"].floatValue(), 6.5f);
    EXPECT_EQ(seven->GetElement("Flag"), "True");
    EXPECT_EQ(seven->GetElement("Note"), "Bold");  // rich runs joined, phonetic text left out
    const ExcelObject* eight = content.GetObjectByID(8);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->GetElement("Name"), "  padded  ");
    // Numbers are not kept as their raw text: the stored 1.0E-2 comes back in plain decimal form.
    EXPECT_EQ(eight->GetElement("Speed"), "0.01");
    EXPECT_EQ(eight->GetElement("Flag"), "False");
    // Row 3 has no cell in column E. A known tag without a cell reads as empty text, the same as
    // an unknown tag would.
    EXPECT_EQ(eight->GetElement("Note"), "");
    // The addresses are compared because an unknown tag must give a reference to the one shared
    // empty element, not to a new one added to the row.
    EXPECT_EQ(&(*eight)["Missing"], &ExcelElement::empty);
    EXPECT_EQ(content.GetObjectByID(9), nullptr);
    EXPECT_TRUE(log.Errors().empty());
}

// The marker ID@ stands in rows 2 and 4, and row 4 becomes the header. Row 3 is therefore not
// data, although its id 1 is valid. The marker also fixes the id column as B, so the 42 to its
// left in A5 is ignored and the only row has id 5.
TEST_F(ExcelReaderTest, HeaderMayStartAnywhereAndLastMarkedRowWins) {
    const auto content = Read({
        {"A1", Kind::Shared, "title"},
        {"B2", Kind::Shared, "ID@"},
        {"C2", Kind::Shared, "Old"},
        {"B3", Kind::Number, "1"},
        {"C3", Kind::Shared, "before"},
        {"B4", Kind::Shared, "ID@"},
        {"C4", Kind::Shared, "Val"},
        {"A5", Kind::Number, "42"},
        {"B5", Kind::Number, "5"},
        {"C5", Kind::Shared, "x"},
    });
    EXPECT_EQ(content.TagList, (std::vector<std::string>{"ID@", "Val"}));
    ASSERT_EQ(content.DataDictionary.size(), 1u);
    EXPECT_EQ(content.GetObjectByID(5)->GetElement("Val"), "x");
}

// With no ID@ anywhere, row 1 gives the tags and column A the ids, whatever the first tag is
// called.
TEST_F(ExcelReaderTest, SheetWithoutMarkerUsesFirstRowAndColumn) {
    const auto content = Read({
        {"A1", Kind::Shared, "Key"},
        {"B1", Kind::Shared, "V"},
        {"A2", Kind::Number, "3"},
        {"B2", Kind::Shared, "three"},
    });
    EXPECT_EQ(content.TagList, (std::vector<std::string>{"Key", "V"}));
    EXPECT_EQ(content.GetObjectByID(3)->GetElement("V"), "three");
}

// Rows 2 to 4 have a zero id, a text id and no id, and none of them reaches the dictionary. Rows 5
// and 6 share id 2, and the header names V twice; in both clashes the first value stays.
TEST_F(ExcelReaderTest, BadIdsAreSkippedAndDuplicatesReported) {
    const auto content = Read({
        {"A1", Kind::Shared, "ID@"},
        {"B1", Kind::Shared, "V"},
        {"C1", Kind::Shared, "V"},
        {"A2", Kind::Number, "0"},
        {"B2", Kind::Shared, "zero"},
        {"A3", Kind::Shared, "abc"},
        {"B3", Kind::Shared, "text id"},
        {"B4", Kind::Shared, "no id"},
        {"A5", Kind::Number, "2"},
        {"B5", Kind::Shared, "first"},
        {"C5", Kind::Shared, "second"},
        {"A6", Kind::Number, "2"},
        {"B6", Kind::Shared, "again"},
    });
    ASSERT_EQ(content.DataDictionary.size(), 1u);
    EXPECT_EQ(content.GetObjectByID(2)->GetElement("V"), "first");
    const auto errors = log.Errors();
    // Only one error comes before the two checked below, so rows 2 to 4 do not log one each. The
    // others follow reading order: the second V cell of row 5, then the repeated id in row 6.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1], "Adding element issue: V, second");
    EXPECT_EQ(errors[2], "ID 2 duplicated");
}

TEST_F(ExcelReaderTest, FarAwayHeaderCostsOnlyTheRealCells) {
    // A header that reaches the sheet's last column (the same tag text shared by every cell) over
    // a few thousand rows of one id each: the rows must hold their real cells, not the header's
    // whole width.
    std::vector<XlsxCell> cells{{"A1", Kind::Shared, "ID@"}, {"B1", Kind::Shared, "Name"}};
    // A1 and B1 are already in the list, so the loop starts at the zero-based column 2 and ends at
    // 16383, which gives 16384 tags in all.
    for (int column = 2; column < 16384; ++column) {
        std::string letters;
        // Column letters are base 26 without a zero digit, hence the minus one in both steps. For
        // c = 16384 the remainders are 3, 5 and 23, which puts D, then F, then X at the front and
        // gives XFD; c = 27 gives AA.
        for (int c = column + 1; c > 0; c = (c - 1) / 26)
            letters.insert(letters.begin(), char('A' + (c - 1) % 26));
        cells.push_back({letters + "1", Kind::Shared, "T" + std::to_string(column)});
    }
    constexpr int kRows = 3000;
    for (int row = 2; row < 2 + kRows; ++row)
        cells.push_back({"A" + std::to_string(row), Kind::Number, std::to_string(row)});
    cells.push_back({"XFD2", Kind::Shared, "far"});
    const auto content = Read(cells);
    EXPECT_EQ(content.TagList.size(), 16384u);
    EXPECT_EQ(content.TagList.back(), "T16383");
    ASSERT_EQ(content.DataDictionary.size(), static_cast<std::size_t>(kRows));
    std::size_t elements = 0;
    for (const auto& [id, object] : content.DataDictionary) elements += object.Content.size();
    // There are 3000 id cells plus the single far cell, so 3001 elements. Filling each row to the
    // header's width would make 3000 x 16384, over 49 million.
    EXPECT_EQ(elements, static_cast<std::size_t>(kRows) + 1);
    EXPECT_EQ(content.GetObjectByID(2)->GetElement("T16383"), "far");
    // Leaving absent cells out of storage must not show to callers: their tags still read as empty
    // text.
    EXPECT_EQ(content.GetObjectByID(3)->GetElement("T16383"), "");
    EXPECT_EQ(content.GetObjectByID(3)->GetElement("Name"), "");
}

// The three words are stored as text cells, so it is floatValue that has to understand them. The
// empty error log shows that they are parsed as values and do not end in the failure path that
// gives zero.
TEST_F(ExcelReaderTest, SpecialFloatTextsReadAsTheirValues) {
    const auto content = Read({
        {"A1", Kind::Shared, "ID@"},
        {"B1", Kind::Shared, "A"},
        {"C1", Kind::Shared, "B"},
        {"D1", Kind::Shared, "C"},
        {"A2", Kind::Number, "1"},
        {"B2", Kind::Shared, "NaN"},
        {"C2", Kind::Shared, "Infinity"},
        {"D2", Kind::Shared, "-Infinity"},
    });
    const ExcelObject* row = content.GetObjectByID(1);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(std::isnan((*row)["A"].floatValue()));
    EXPECT_EQ((*row)["B"].floatValue(), std::numeric_limits<float>::infinity());
    EXPECT_EQ((*row)["C"].floatValue(), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ExcelReaderTest, FollowsRelationsToTheFirstSheet) {
    testsupport::XlsxOptions options;
    // The sheet has an unusual part name and an absolute target, so it can be found only by
    // following the workbook's relationship, not by assuming a usual path.
    options.sheetPart = "renamed.xml";
    options.absoluteTarget = true;
    const auto content = Read({{"A1", Kind::Shared, "ID@"}, {"A2", Kind::Number, "11"}}, options);
    EXPECT_NE(content.GetObjectByID(11), nullptr);
    EXPECT_EQ(content.GetObjectByID(99), nullptr);  // the decoy sheet
}

TEST_F(ExcelReaderTest, ReadFileLooksBesideTheAssetsAndRefusesUnsafeNames) {
    std::filesystem::create_directories(dir.path() / "assets");
    std::filesystem::create_directories(dir.path() / "DataSheet");
    testsupport::WriteXlsx((dir.path() / "DataSheet" / "Heroes.xlsx").string(),
                           {{"A1", Kind::Shared, "ID@"}, {"A2", Kind::Number, "4"}});
    // The root is the assets directory while the workbook lies in its sibling DataSheet, so the
    // lookup has to start from the root's parent.
    engine::Resources::SetRoot(dir.path() / "assets");
    EXPECT_NE(ExcelReader::ReadFile("Heroes").GetObjectByID(4), nullptr);
    // Simply joined to the DataSheet path, this name would lead back to the existing Heroes
    // workbook. The exception must therefore come from checking the name, not from a file that is
    // absent.
    EXPECT_THROW(ExcelReader::ReadFile("../DataSheet/Heroes"), engine::ArgumentException);
    EXPECT_THROW(ExcelReader::ReadFile("Missing"), engine::IOException);
    // The root is engine-wide state, so it is set back to an empty path before other tests run.
    engine::Resources::SetRoot({});
}

TEST_F(ExcelReaderTest, ElementParseFailuresLogAndGiveZero) {
    const ExcelElement element("twelve");
    EXPECT_EQ(element.intValue(), 0);
    EXPECT_EQ(element.floatValue(), 0.0f);
    // Each failed read logs once, one for the int and one for the float.
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(ExcelElement(" -12 ").intValue(), -12);
    // The text is one above the largest 32-bit int. It must count as a failure and give zero, not
    // wrap round to a negative number.
    EXPECT_EQ(ExcelElement("2147483648").intValue(), 0);
}

TEST_F(ExcelReaderTest, UnreadableWorkbooksThrowIOErrors) {
    EXPECT_THROW(ExcelReader::ReadWorkbook(dir.File("missing.xlsx")), engine::IOException);
    // The unnamed stream in the next block closes at the end of its statement, so the text is on
    // disk before the reader opens the file.
    const auto notZip = dir.File("plain.xlsx");
    { std::ofstream(notZip) << "not a zip"; }
    EXPECT_THROW(ExcelReader::ReadWorkbook(notZip), engine::IOException);
    // A valid archive whose workbook lists no sheet; the next one has a workbook part that breaks
    // off inside a tag. Both must surface as the same exception type as a missing file.
    testsupport::WriteZip(dir.File("nosheet.xlsx"), {{"xl/workbook.xml", "<workbook><sheets/></workbook>"}});
    EXPECT_THROW(ExcelReader::ReadWorkbook(dir.File("nosheet.xlsx")), engine::IOException);
    testsupport::WriteZip(dir.File("badxml.xlsx"), {{"xl/workbook.xml", "<workbook><sheets"}});
    EXPECT_THROW(ExcelReader::ReadWorkbook(dir.File("badxml.xlsx")), engine::IOException);
}

TEST_F(ExcelReaderTest, SharedStringIndexOutsideTableIsAnError) {
    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // The cell has type s, so its value 3 is an index into the shared string table, and this
    // archive contains no such table.
    testsupport::WriteZip(
        dir.File("badindex.xlsx"),
        {{"xl/workbook.xml",
          "<workbook><sheets><sheet name=\"a\" r:id=\"r1\" xmlns:r=\"x\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"r1\" Target=\"worksheets/s.xml\"/></Relationships>"},
         {"xl/worksheets/s.xml",
          "<worksheet><sheetData><row><c t=\"s\"><v>3</v></c></row></sheetData></worksheet>"}});
    EXPECT_THROW(ExcelReader::ReadWorkbook(dir.File("badindex.xlsx")), engine::IOException);
}

}  // namespace
