// The remap findings table: a page of 100 findings drawn, and a tick or a whole page ticked.
// Goals: a page drawn in at most 100 ms; a tick or a page tick in at most 16 ms (one frame).
#include <QApplication>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "features/migration_remap/presentation/migration_remap_values_table.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::vector<Json> remapBenchRows(int page) {
    std::vector<Json> rows;
    for (int i = 0; i < 100; ++i) {
        const std::string id = std::to_string(page) + "-" + std::to_string(i);
        rows.push_back(Json{{"id", id},
                            {"label", "Copy ACC-" + id},
                            {"field", "local_metadata_json.dataFields.basic.title"},
                            {"source_value", Json{{"present", true}, {"value", "The Hungry Tide " + id}}},
                            {"current", Json{{"present", true}, {"value", "The Hungry Tid " + id}}},
                            {"proposed", Json{{"present", true}, {"value", "The Hungry Tide " + id}}},
                            {"status", i % 3 == 0 ? "post_migration_edit" : "baseline_unknown"},
                            {"selectable", true}});
    }
    return rows;
}

MigrationRemapValuesTable::Selection remapBenchSelection(std::set<std::string> selected) {
    MigrationRemapValuesTable::Selection selection;
    selection.selected = std::move(selected);
    selection.select = [](const Json&, bool) {};
    selection.selectVisible = [](const std::vector<Json>&, bool) {};
    return selection;
}

void BM_RemapFindingsPageDrawn(benchmark::State& state) {
    MigrationRemapValuesTable table(remapBenchSelection({}));
    table.resize(1400, 600);
    table.show();
    int page = 0;
    for (auto _ : state) {
        table.setRows(remapBenchRows(++page), remapBenchSelection({}), false);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RemapFindingsPageDrawn)->Unit(benchmark::kMillisecond);

void BM_RemapFindingTicked(benchmark::State& state) {
    MigrationRemapValuesTable table(remapBenchSelection({}));
    table.resize(1400, 600);
    table.show();
    const auto rows = remapBenchRows(1);
    table.setRows(rows, remapBenchSelection({}), false);
    QCoreApplication::processEvents();
    int tick = 0;
    for (auto _ : state) {
        std::set<std::string> selected;
        // One row more or less each time; every other round the whole page.
        if (++tick % 2 == 0) {
            for (const Json& row : rows) selected.insert(row["id"].get<std::string>());
        } else {
            selected.insert(rows[static_cast<std::size_t>(tick % 100)]["id"].get<std::string>());
        }
        table.setRows(rows, remapBenchSelection(std::move(selected)), false);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RemapFindingTicked)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
