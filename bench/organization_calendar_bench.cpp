// The organization calendar in local mode: a month read from a store holding 400 listed holidays,
// and the import of 5,000 rows (reading the workbook, the preview and the apply).
// Goals: month load <= 100 ms (with its drawing, measured in the UI benchmark by hand);
// 5,000-row XLSX parsed <= 500 ms; preview <= 1 s; apply <= 1 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_store.h"
#include "core/services/implementations/sqlite/sqlite_organization_calendar_service.h"
#include "core/utils/holiday_spreadsheet_parser.h"
#include "core/utils/spreadsheet_writers.h"

namespace shelvora {
namespace {

using Map = nlohmann::ordered_json;

// 5,000 distinct dates from 2027 on, "d/m/Y".
std::vector<std::vector<std::string>> holidayTable(int count) {
    std::vector<std::vector<std::string>> table = {{"date", "reason"}};
    for (int i = 0; i < count; ++i) {
        const int year = 2027 + i / 336;
        const int month = i / 28 % 12 + 1;
        const int day = i % 28 + 1;
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", day, month, year);
        table.push_back({date,
                         "Closure " + std::to_string(i)});
    }
    return table;
}

struct CalendarBenchStore {
    testing::TemporaryDirectory folder;
    std::unique_ptr<SqliteDatabase> store = bench::openBenchStore(folder.path() / "calendar.db");
    SqliteOrganizationCalendarService calendar{*store};
    std::string organization = "org-1";
    CalendarBenchStore() { store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, organization); }
};

void BM_MonthOf400Holidays(benchmark::State& state) {
    CalendarBenchStore bench;
    std::vector<Map> rows;
    int row = 2;
    for (const auto& line : holidayTable(400)) {
        if (line[0] == "date") continue;
        rows.push_back(Map{{"row", row++}, {"date", line[0]}, {"reason", line[1]}});
    }
    bench.calendar.applyHolidayImport(bench.organization, rows);
    for (auto _ : state) benchmark::DoNotOptimize(bench.calendar.getCalendar(bench.organization, 3, 2027));
}
BENCHMARK(BM_MonthOf400Holidays)->Unit(benchmark::kMillisecond);

void BM_Parse5000RowWorkbook(benchmark::State& state) {
    const std::string bytes = spreadsheetXlsx(holidayTable(5000), "Holidays");
    for (auto _ : state) benchmark::DoNotOptimize(parseHolidaySpreadsheetRows("holidays.xlsx", bytes, "d/m/Y"));
}
BENCHMARK(BM_Parse5000RowWorkbook)->Unit(benchmark::kMillisecond);

void BM_PreviewAndApply5000Rows(benchmark::State& state) {
    const std::string bytes = spreadsheetXlsx(holidayTable(5000), "Holidays");
    std::vector<Map> rows;
    for (const HolidayRow& row : parseHolidaySpreadsheetRows("holidays.xlsx", bytes, "d/m/Y")) rows.push_back(row.toJson());
    for (auto _ : state) {
        state.PauseTiming();
        CalendarBenchStore bench;
        state.ResumeTiming();
        benchmark::DoNotOptimize(bench.calendar.previewHolidayImport(bench.organization, rows));
        benchmark::DoNotOptimize(bench.calendar.applyHolidayImport(bench.organization, rows));
    }
}
BENCHMARK(BM_PreviewAndApply5000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace shelvora
