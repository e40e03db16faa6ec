// The copies dialog's change detection over 1,000 copy rows.
// Goal: one fingerprint of 1,000 rows within 5 ms (it runs on every rebuild of the dialog).
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_copies_dialog_rows.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

Json copiesBenchRows(int count) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        rows.push_back(Json{{"copyId", "c-" + std::to_string(i)},
                            {"libraryId", "L1"},
                            {"accessionNumber", "LIB-SCI-" + std::to_string(100000 + i)},
                            {"barcode", "BC-" + std::to_string(500000 + i)},
                            {"shelfLocation", " R-" + std::to_string(i % 40) + " "},
                            {"status", i % 7 == 0 ? "Checked_Out" : "available"},
                            {"condition", "Good"},
                            {"acquisitionDate", "2024-03-05"},
                            {"price", 450},
                            {"createdAt", "2024-03-05T10:00:00.000Z"},
                            {"updatedAt", "2024-04-05T10:00:00.000Z"}});
    }
    return rows;
}

void BM_CopyRowsFingerprint1000(benchmark::State& state) {
    const Json rows = copiesBenchRows(1000);
    for (auto _ : state) benchmark::DoNotOptimize(copyRowsFingerprint(rows));
}
BENCHMARK(BM_CopyRowsFingerprint1000)->Unit(benchmark::kMillisecond);

// What a rebuild asks: are the 1,000 rows changed since the load (the baseline's is cached)?
void BM_CopiesDialogChangeCheck1000(benchmark::State& state) {
    CollectionCopiesDialogRows::Setup setup;
    setup.row.id = "item-1";
    setup.row.typeKey = "book";
    setup.row.copies = 1000;
    setup.libraries = {{"L1", "Main"}};
    CollectionCopiesDialogRows rows(std::move(setup), copiesDialogTextsEnglish());
    rows.applyLoadedRows(copiesBenchRows(1000));
    rows.changeCell(999, "shelfLocation", "R-99");
    for (auto _ : state) benchmark::DoNotOptimize(rows.hasUnsavedChanges());
}
BENCHMARK(BM_CopiesDialogChangeCheck1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
