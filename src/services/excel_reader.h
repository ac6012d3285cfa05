// Reader of the authoring-time data sheets: an .xlsx workbook whose first sheet holds a header row
// marked by an "ID@" cell and one object per row below it, keyed by its integer id.
#pragma once

#include <map>
#include <string>
#include <vector>

/// One cell's text.
class ExcelElement {
public:
    /// The shared element returned for a tag a row does not have.
    static const ExcelElement empty;

    ExcelElement() = default;
    explicit ExcelElement(std::string text) : m_element(std::move(text)) {}

    void set_Value(std::string text) { m_element = std::move(text); }
    const std::string& stringValue() const { return m_element; }
    /// The text as a 32-bit integer; a text that does not parse is logged as an error and gives 0.
    int intValue() const;
    /// The text as a float (culture-invariant); a text that does not parse is logged and gives 0.
    float floatValue() const;

private:
    std::string m_element;
};

/// One data row.
class ExcelObject {
public:
    int id = 0;
    std::map<std::string, ExcelElement> Content;

    /// The element under tag, or ExcelElement::empty.
    const ExcelElement& operator[](const std::string& tag) const;
    /// The element's text, or empty text.
    const std::string& GetElement(const std::string& key) const { return (*this)[key].stringValue(); }
};

class ExcelContent {
public:
    std::vector<std::string> TagList;
    std::map<int, ExcelObject> DataDictionary;

    /// The object with that id, or null.
    const ExcelObject* GetObjectByID(int key) const;
};

class ExcelReader {
public:
    /// Reads "<assets folder>/../DataSheet/<fileName>.xlsx" (the sheets beside the project's data).
    /// fileName must pass the engine's safe path check (engine::ArgumentException otherwise).
    static ExcelContent ReadFile(const std::string& fileName);
    /// Reads the workbook at path; a missing or unreadable workbook throws engine::IOException.
    static ExcelContent ReadWorkbook(const std::string& path);
};
