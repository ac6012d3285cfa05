// The table of provinces and their areas, read from two comma-separated text assets aligned by line:
// the province table ("id,name,area,area,...") and the area-name table ("-,name,name,...").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/singleton_behaviour.h"
#include "engine/asset.h"
#include "engine/ref.h"

/// The singleton of the whole run: it loads both tables when it is created and survives scene loads.
class LocationData : public SingletonBehaviour<LocationData> {
public:
    engine::Ref<engine::TextAsset> LocationDataFile;
    engine::Ref<engine::TextAsset> AreaDictionaryFile;

    std::vector<int> ProvinceIndex;
    std::map<int, std::string> ProvinceDictionary;
    /// Province id -> its area ids in file order; only provinces with at least one area.
    std::map<int, std::vector<int>> AreaIndex;
    std::map<int, std::string> AreaDictionary;
    /// Area id -> province id.
    std::map<int, int> LocationDictionary;
    int Number_Province = 0;

    /// Builds the tables from the two texts. Bad area-id cells of the province table are logged and
    /// skipped; a malformed province line or an area-name line with more names than areas throws
    /// (engine::FormatException), leaving the tables filled so far.
    void LoadFile(const std::string& locationText, const std::string& areaText);

    /// Province name, or empty text.
    std::string GetProvinceNameByID(int ID) const;
    /// Area name, or empty text.
    std::string GetAreaNameByID(int ID) const;
    /// The area ids of the province (ids, not names), or an empty list.
    std::vector<int> GetAreasNameByProvinceID(int ID) const;
    /// Province of an area, 0 when the area is unknown.
    int GetProvinceByArea(int area) const;

    /// Registers the singleton, loads the two tables (a malformed table is logged) and keeps the
    /// object across scene loads.
    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::vector<int> Number_Area;
};
