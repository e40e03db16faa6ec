// The add-item copy table with 999 rows: opening it and scrolling through it.
// Goals: only the rows in view (and a few beside them) get widgets; a scroll step well under a frame.
#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_table.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::vector<Json> benchColumns() {
    return {Json{{"key", "accessionNumber"}, {"type", "Text"}}, Json{{"key", "barcode"}, {"type", "Text"}},
            Json{{"key", "shelfLocation"}, {"type", "Text"}},
            Json{{"key", "status"}, {"type", "Dropdown"}, {"options", {"Available", "Lost"}}}};
}

Json benchRows(int count) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        rows.push_back(Json{{"accessionNumber", "LIB-" + std::to_string(i)}, {"status", "Available"}});
    }
    return rows;
}

void BM_OpenCopyTable(benchmark::State& state) {
    const CopyCellContext context;
    const Json rows = benchRows(999);
    for (auto _ : state) {
        CopyRowsTable table(benchColumns(), &context, {});
        table.resize(1200, 600);
        table.setRows(rows, {}, {}, {});
        state.counters["built_rows"] = static_cast<double>(table.builtRows().size());
    }
}
BENCHMARK(BM_OpenCopyTable)->Unit(benchmark::kMillisecond);

void BM_ScrollCopyTable(benchmark::State& state) {
    const CopyCellContext context;
    CopyRowsTable table(benchColumns(), &context, {});
    table.resize(1200, 600);
    table.show();
    table.setRows(benchRows(999), {}, {}, {});
    QCoreApplication::processEvents();
    const int range = std::max(1, table.verticalScrollBar()->maximum());
    int step = 0;
    for (auto _ : state) {
        table.verticalScrollBar()->setValue((step++ * 420) % range);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["built_rows"] = static_cast<double>(table.builtRows().size());
}
BENCHMARK(BM_ScrollCopyTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
