// Data-file costs: a scrambled key/value file of many entries through save and load, and a data
// sheet of many rows through the .xlsx reader.
#include <benchmark/benchmark.h>

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/excel_reader.h"
#include "services/pref_data.h"
#include "engine/log.h"

namespace {

// The lambda runs once, on the first call; later calls return the same path and leave the
// environment variable and log sink alone.
std::filesystem::path BenchFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "fray-coresvc-bench";
        std::filesystem::create_directories(path);
        setenv("FRAY_DATA_DIR", path.c_str(), 1);
        engine::Debug::SetStderrSink(false);
        return path;
    }();
    return folder;
}

void BM_PrefDataSaveLoad(benchmark::State& state) {
    // Called for its side effects: FRAY_DATA_DIR has to point at the bench folder before PrefData
    // is made.
    BenchFolder();
    const int n = static_cast<int>(state.range(0));
    PrefData data("bench_prefs");
    for (int i = 0; i < n; ++i)
        data.SetString("key" + std::to_string(i), "value with blanks " + std::to_string(i));
    for (auto _ : state) {
        data.Save();
        data.Load();
        benchmark::DoNotOptimize(data.keyList.size());
    }
    // One item is one entry both saved and loaded.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PrefDataSaveLoad)->Arg(100)->Arg(2000);

// Writes a minimal workbook with a header in row 1 and the data below it: for 1000 rows, r runs
// from 2 to 1001, and each row's first cell holds its own row number.
std::string WriteSheet(int rows) {
    const std::string path = (BenchFolder() / ("sheet" + std::to_string(rows) + ".xlsx")).string();
    std::string data =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>ID@</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>Name</t></is></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>Speed</t></is></c></row>";
    for (int r = 2; r <= rows + 1; ++r) {
        const std::string n = std::to_string(r);
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
                "\" t=\"inlineStr\"><is><t>unit " + n + "</t></is></c><c r=\"C" + n +
                "\"><v>6.5</v></c></row>";
    }
    // The parts are linked by name: the sheet's r:id "r1" matches the relationship Id, whose
    // target is relative to xl/. Renaming one means changing the others.
    const std::string parts[][2] = {
        {"xl/workbook.xml",
         "<workbook><sheets><sheet name=\"a\" r:id=\"r1\" xmlns:r=\"x\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"r1\" Target=\"worksheets/s.xml\"/></Relationships>"},
        {"xl/worksheets/s.xml", "<worksheet><sheetData>" + data + "</sheetData></worksheet>"},
    };
    int error = 0;
    // Truncating drops what an earlier call left under the same name; the library may run a
    // benchmark function several times.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& part : parts) {
        // The last argument 0 leaves the buffer with the caller, and libzip does not copy it, so
        // parts must live until zip_close, which does the actual writing.
        zip_source_t* source = zip_source_buffer(archive, part[1].data(), part[1].size(), 0);
        zip_file_add(archive, part[0].c_str(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
    return path;
}

void BM_ExcelReadRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string path = WriteSheet(rows);
    for (auto _ : state) {
        const ExcelContent content = ExcelReader::ReadWorkbook(path);
        benchmark::DoNotOptimize(content.DataDictionary.size());
    }
    // Counts data rows only; the header is read too but not included.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ExcelReadRows)->Arg(1000)->Arg(10000);

}  // namespace
