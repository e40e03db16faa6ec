// Copy rows: laying 1,000 saved rows over 1,000 submitted ones after a copy-table save.
// Goal: at most 10 ms.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/copy_row_helpers.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// Half stored copies (answered in reverse order), half new rows.
void BM_ReconcileSavedCopyRows(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Json submitted = Json::array();
    Json saved = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = {{"accessionNumber", "LIB-" + std::to_string(i)}, {"shelfLocation", "A-1"}, {"issueDate", "2026-01-01"}};
        if (i % 2 == 0) row["copyId"] = "c-" + std::to_string(i);
        submitted.push_back(row);
        Json stored = row;
        stored["copyId"] = "c-" + std::to_string(i);
        stored["issueDate"] = "";
        saved.push_back(stored);
    }
    std::reverse(saved.begin(), saved.end());
    const std::set<std::string> dates{"issueDate", "date"};
    for (auto _ : state) benchmark::DoNotOptimize(reconcileSavedCopyRows(submitted, saved, dates));
}
BENCHMARK(BM_ReconcileSavedCopyRows)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
