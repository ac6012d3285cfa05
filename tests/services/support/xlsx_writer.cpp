/*
 * Builds the XML parts of a small workbook in memory and packs them into a zip archive with
 * libzip. WriteXlsx turns the cells into row XML and a shared string table, links the workbook to
 * its sheets through relation ids, and hands the finished map of part names and contents to
 * WriteZip. The map has to outlive the closing of the archive, because libzip reads the contents
 * at that point. Failures while writing the archive surface as std::runtime_error.
 */
#include "services/support/xlsx_writer.h"

#include <zip.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace testsupport {

namespace {

// Works through the input one character at a time, so the ampersand of an inserted entity is not
// escaped again: "a<b" becomes "a&lt;b". UTF-8 bytes pass through unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Cuts the column letters off: "B3" gives "3". A reference without a digit makes substr throw
// std::out_of_range.
std::string RowOf(const std::string& reference) {
    return reference.substr(reference.find_first_of("0123456789"));
}

}  // namespace

void WriteZip(const std::string& path, const std::map<std::string, std::string>& parts) {
    int error = 0;
    // ZIP_TRUNCATE drops the content of an existing file, so no old parts remain in the new
    // archive.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("cannot create " + path);
    for (const auto& [name, content] : parts) {
        // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor frees
        // it. The parts map must therefore stay unchanged until zip_close.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive takes over the source when the add succeeds, so it is freed here on
            // failure alone.
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name);
        }
    }
    // The file is written during this call. When it fails the archive handle stays open and has to
    // be discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path);
    }
}

void WriteXlsx(const std::string& path, const std::vector<XlsxCell>& cells, const XlsxOptions& options) {
    std::vector<std::string> shared;
    // The map sorts rows by number, but cells within a row keep the caller's order, so pass them
    // from left to right.
    std::map<int, std::string> rows;  // row number -> cell XML, in the order given
    for (const auto& cell : cells) {
        std::string xml = "<c r=\"" + cell.reference + "\"";
        switch (cell.kind) {
            case XlsxCell::Kind::Shared:
            case XlsxCell::Kind::RichShared:
                // The size before the push is the index of the string about to be added: the first
                // shared cell gets 0. Equal texts are not merged.
                xml += " t=\"s\"><v>" + std::to_string(shared.size()) + "</v></c>";
                // A rich string is split into two runs, "Name" into "N" and a bold "ame", so a
                // reader has to join them. The "zz" is a phonetic hint and not part of the cell's
                // text. The text must not be empty, as substr(1) would throw, and its first
                // character must be a single byte.
                shared.push_back(cell.kind == XlsxCell::Kind::Shared
                                     ? "<si><t xml:space=\"preserve\">" + Escape(cell.text) + "</t></si>"
                                     : "<si><r><t>" + Escape(cell.text.substr(0, 1)) +
                                           "</t></r><r><rPr><b/></rPr><t>" + Escape(cell.text.substr(1)) +
                                           "</t></r><rPh><t>zz</t></rPh></si>");
                break;
            case XlsxCell::Kind::Inline:
                xml += " t=\"inlineStr\"><is><t>" + Escape(cell.text) + "</t></is></c>";
                break;
            case XlsxCell::Kind::Number:
                xml += "><v>" + cell.text + "</v></c>";
                // Number and Boolean text goes in unescaped, so it must already be a valid cell
                // value, such as "1.5" or "1".
                break;
            case XlsxCell::Kind::Boolean:
                xml += " t=\"b\"><v>" + cell.text + "</v></c>";
                break;
        }
        rows[std::stoi(RowOf(cell.reference))] += xml;
    }
    std::string sheetData;
    for (const auto& [row, xml] : rows)
        sheetData += "<row r=\"" + std::to_string(row) + "\">" + xml + "</row>";

    const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::map<std::string, std::string> parts;
    parts["[Content_Types].xml"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    std::string sheets = "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rIdData\"/>";
    // A relative target is resolved against the workbook's folder, so "worksheets/sheet1.xml" and
    // "/xl/worksheets/sheet1.xml" name the same part.
    std::string relations = "<Relationship Id=\"rIdData\" Type=\"" + rel + "/worksheet\" Target=\"" +
                            std::string(options.absoluteTarget ? "/xl/worksheets/" : "worksheets/") +
                            options.sheetPart + "\"/>";
    if (options.decoySecondSheet) {
        // Listed second but its relation comes first, so a reader must follow the ids.
        sheets += "<sheet name=\"Decoy\" sheetId=\"2\" r:id=\"rIdDecoy\"/>";
        relations = "<Relationship Id=\"rIdDecoy\" Type=\"" + rel +
                    "/worksheet\" Target=\"worksheets/decoy.xml\"/>" + relations;
        // The decoy has a header and a data row of its own, so a reader that picks it returns 99
        // instead of failing quietly with no data.
        parts["xl/worksheets/decoy.xml"] =
            "<worksheet xmlns=\"" + ns +
            "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>ID@</t>"
            "</is></c></row><row r=\"2\"><c r=\"A2\"><v>99</v></c></row>"
            "</sheetData></worksheet>";
    }
    parts["xl/workbook.xml"] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns +
                               "\" xmlns:r=\"" + rel + "\"><sheets>" + sheets + "</sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        relations + "</Relationships>";
    std::string sst;
    // Joined in the order of insertion, which is what the indexes in the cells refer to.
    for (const auto& item : shared) sst += item;
    parts["xl/sharedStrings.xml"] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + ns +
                                    "\" count=\"" + std::to_string(shared.size()) + "\">" + sst + "</sst>";
    // With the decoy on, sheetPart must not be "decoy.xml", or this assignment would replace the
    // decoy's content.
    parts["xl/worksheets/" + options.sheetPart] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + ns + "\"><sheetData>" + sheetData +
        "</sheetData></worksheet>";
    WriteZip(path, parts);
}

}  // namespace testsupport
