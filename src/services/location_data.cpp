/*
 * Turns two comma-separated texts into lookup maps between provinces and areas. Awake hands both
 * texts to LoadFile, which cuts them with SplitTable, fills the province maps first and then
 * attaches the area names. The texts are tied by position alone: line i of both means the same
 * province, and name cell k belongs to province cell k + 1. The getters only search the finished
 * maps.
 */
#include "services/location_data.h"

#include <optional>

#include "services/detail/number_text.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/type_registry.h"

FRAY_REGISTER_TYPE(LocationData, "LocationData", "Data/LocationData");

namespace {

using Table = std::vector<std::vector<std::string>>;

// Quotes are dropped everywhere, lines are cut at line feeds and cells at commas. A carriage return
// ending a line is dropped too, so names from files saved with CRLF line ends carry no stray CR, and
// a single line break at the very end adds no empty line.
Table SplitTable(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (char c : text) {
        if (c != '"') plain += c;
    }
    Table table;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = plain.find('\n', start);
        std::string line = plain.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An empty last line is left out only when another line came before it, so an empty text
        // still gives one line with one empty cell. The table thus has at least one line and each
        // line at least one cell, which lets LoadFile use cells[0] and cells.back() unchecked.
        if (end == std::string::npos && line.empty() && !table.empty()) break;
        std::vector<std::string> cells;
        std::size_t cellStart = 0;
        while (true) {
            const std::size_t comma = line.find(',', cellStart);
            cells.push_back(
                line.substr(cellStart, comma == std::string::npos ? std::string::npos : comma - cellStart));
            if (comma == std::string::npos) break;
            cellStart = comma + 1;
        }
        table.push_back(std::move(cells));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return table;
}

[[noreturn]] void Fail(const std::string& what, std::size_t line) {
    throw engine::FormatException(what + " at line " + std::to_string(line));
}

}  // namespace

void LocationData::LoadFile(const std::string& locationText, const std::string& areaText) {
    const Table provinces = SplitTable(locationText);
    Number_Province = static_cast<int>(provinces.size());
    Number_Area.assign(provinces.size(), 0);
    // Per province line, the parsed area id of each cell (nullopt where the cell was refused).
    std::vector<std::vector<std::optional<int>>> areaIds(provinces.size());

    for (std::size_t i = 0; i < provinces.size(); ++i) {
        const auto& cells = provinces[i];
        int count = static_cast<int>(cells.size());
        // A trailing comma leaves an empty last cell that is no area: "7,East,70,71," has five
        // cells, count becomes 4 and the area loop covers cells 2 and 3.
        if (cells.back().empty()) --count;
        Number_Area[i] = count;
        const auto id = core_detail::ParseInt32(cells[0]);
        if (!id) Fail("Province id '" + cells[0] + "' is not a number", i);
        if (cells.size() < 2) Fail("Province " + std::to_string(*id) + " has no name", i);
        if (ProvinceDictionary.count(*id) != 0)
            Fail("Province " + std::to_string(*id) + " is listed twice", i);
        ProvinceIndex.push_back(*id);
        ProvinceDictionary.emplace(*id, cells[1]);

        areaIds[i].assign(cells.size(), std::nullopt);
        if (count <= 2) continue;
        std::vector<int> areas;
        for (int j = 2; j < count; ++j) {
            const auto area = core_detail::ParseInt32(cells[j]);
            // The first province to list an area keeps it. The slot of a refused cell in areaIds
            // stays nullopt, so the cells after it keep the positions their names are matched by.
            if (!area || LocationDictionary.count(*area) != 0) {
                engine::Debug::Log(std::to_string(count));
                engine::Debug::Log("I:" + std::to_string(i) + " J:" + std::to_string(j) + " ID[i][j]-" +
                                   cells[j]);
                continue;
            }
            LocationDictionary.emplace(*area, *id);
            areas.push_back(*area);
            areaIds[i][j] = *area;
        }
        AreaIndex.emplace(*id, std::move(areas));
    }

    const Table names = SplitTable(areaText);
    for (std::size_t i = 0; i < provinces.size(); ++i) {
        // Each province needs a line in the name table, even if that line names nothing; surplus
        // name lines are not looked at.
        if (i >= names.size()) Fail("Area-name table ends early", i);
        const auto& cells = names[i];
        if (cells.size() < 2) continue;
        for (std::size_t k = 1; k < cells.size(); ++k) {
            if (k + 1 == cells.size() && cells[k].empty()) break;  // a trailing comma names nothing
            // Names start at cell 1 but areas at cell 2, hence the shift by one. With areas
            // "70,x,72" and names "Port,Mill,Hill", 70 becomes Port, Mill is dropped and 72
            // becomes Hill.
            if (k + 1 >= provinces[i].size()) Fail("More area names than areas", i);
            // A cell the province table refused was reported there; its name has no area to go to.
            const auto& area = areaIds[i][k + 1];
            if (!area) continue;
            AreaDictionary.emplace(*area, cells[k]);
        }
    }
}

std::string LocationData::GetProvinceNameByID(int ID) const {
    const auto it = ProvinceDictionary.find(ID);
    return it == ProvinceDictionary.end() ? std::string() : it->second;
}

std::string LocationData::GetAreaNameByID(int ID) const {
    const auto it = AreaDictionary.find(ID);
    return it == AreaDictionary.end() ? std::string() : it->second;
}

std::vector<int> LocationData::GetAreasNameByProvinceID(int ID) const {
    const auto it = AreaIndex.find(ID);
    return it == AreaIndex.end() ? std::vector<int>() : it->second;
}

int LocationData::GetProvinceByArea(int area) const {
    const auto it = LocationDictionary.find(area);
    // Zero doubles as the answer for an unknown area, so it reads the same as a province whose id
    // is 0.
    return it == LocationDictionary.end() ? 0 : it->second;
}

void LocationData::VisitFields(engine::FieldVisitor& v) {
    v.Field("LocationDataFile", LocationDataFile);
    v.Field("AreaDictionaryFile", AreaDictionaryFile);
}

void LocationData::Awake() {
    SingletonBehaviour<LocationData>::Awake();
    ProvinceIndex.clear();
    // A failed load is only logged: entries read before the failure stay, and the object is still
    // kept across scene loads below.
    try {
        const engine::TextAsset* provinces = LocationDataFile.get();
        const engine::TextAsset* areas = AreaDictionaryFile.get();
        if (provinces == nullptr || areas == nullptr) {
            throw engine::NullReferenceException("LocationData: a table asset is missing");
        }
        LoadFile(provinces->text(), areas->text());
    } catch (const engine::Exception& e) {
        engine::Debug::LogException(e);
    }
    engine::Object::DontDestroyOnLoad(&node());
}
