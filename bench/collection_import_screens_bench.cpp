// The collection import dialog's work with 100,000 validated rows held: a search keystroke or a
// filter change recomputes the shown page within 50 ms; a fix of one row within 30 ms; "Skip this
// column" over every row within 5 s; a run of 100,000 rows in local mode, from the first report to
// the last, within 3 minutes (the rows go through the real repository and store; the run's
// progress reports are timed too: the longest gap between two is reported as "longestGapMs").
// The validation that builds the rows is not timed (see collection_import_bench).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "collection_import_bench_store.h"
#include "core/localization/app_localizations.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/collection_import_preview.h"
#include "features/collection_manager/domain/collection_import_preview_index.h"
#include "features/collection_manager/domain/collection_import_run.h"
#include "features/collection_manager/domain/collection_import_run_rows.h"
#include "features/collection_manager/domain/collection_import_validation.h"
#include "local_collection_backend.h"

namespace shelvora {
namespace {

using ScreensJson = nlohmann::ordered_json;
constexpr int kScreensRows = 100'000;

CollectionImportValidationInputs screensInputs() {
    CollectionImportValidationInputs inputs;
    inputs.materialTypes = builtInCollectionMaterialTypes();
    inputs.libraries = {bench::collectionImportRunLibrary()};
    inputs.materialTypeKey = "book";
    inputs.globalAccessionMode = "auto";
    inputs.today = "2026-12-19";
    return inputs;
}

const CollectionImportValidator& screensValidator() {
    static const CollectionImportValidator validator(screensInputs(), lookupAppLocalizations("en"));
    return validator;
}

// Rows of new titles with one copy; every 50th row has a bad ISBN.
const std::vector<CollectionImportPreviewRow>& screensRows() {
    static const std::vector<CollectionImportPreviewRow> rows = [] {
        std::vector<ScreensJson> source;
        source.reserve(kScreensRows);
        for (int i = 0; i < kScreensRows; ++i) {
            source.push_back({{"Title", "Imported title " + std::to_string(i)},
                              {"Author", "Author " + std::to_string(i % 977)},
                              {"ISBN", i % 50 == 7 ? "12345" : ""},
                              {"Shelf", "S-" + std::to_string(i % 40)},
                              {"Library", "Main Library"}});
        }
        return screensValidator().validate(source).previewRows;
    }();
    return rows;
}

void BM_ImportPreviewSearchKeystroke(benchmark::State& state) {
    const auto& rows = screensRows();
    const char* queries[] = {"9", "99", "999", "title 999"};
    int next = 0;
    for (auto _ : state) {
        auto page = collectionImportPreviewPage(rows, "all", queries[next++ % 4], 0);
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_ImportPreviewSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_ImportPreviewFilterChange(benchmark::State& state) {
    const auto& rows = screensRows();
    const char* filters[] = {"errors", "ready", "warnings", "all"};
    int next = 0;
    for (auto _ : state) {
        auto page = collectionImportPreviewPage(rows, filters[next++ % 4], "", 3);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_ImportPreviewFilterChange)->Unit(benchmark::kMillisecond);

// The dialog holds the index the validation made and hands it from fix to fix; each run starts
// from a copy of it, as the rows stay as validated.
void BM_ImportFixOneRow(benchmark::State& state) {
    const auto& rows = screensRows();
    const CollectionImportPreviewIndex validated(rows);
    CollectionImportFix fix;
    fix.columnUpdates = ScreensJson{{"isbn", "978-0-14-143951-8"}};
    for (auto _ : state) {
        state.PauseTiming();
        auto index = std::make_shared<CollectionImportPreviewIndex>(validated);
        state.ResumeTiming();
        auto result = applyCollectionImportFix(rows, rows[7], fix, screensValidator(), {}, std::move(index));
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportFixOneRow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportSkipColumnOverEveryRow(benchmark::State& state) {
    const auto& rows = screensRows();
    CollectionImportFix fix;
    fix.columnUpdates = ScreensJson{{"isbn", ""}};
    fix.applyColumn = true;
    fix.key = "isbn";
    long long reports = 0;
    const CollectionImportPreviewIndex validated(rows);
    for (auto _ : state) {
        state.PauseTiming();
        auto index = std::make_shared<CollectionImportPreviewIndex>(validated);
        state.ResumeTiming();
        auto result = applyCollectionImportFix(rows, rows[7], fix, screensValidator(),
                                               [&](const CollectionImportProgress&) { ++reports; }, std::move(index));
        benchmark::DoNotOptimize(result);
    }
    state.counters["reports"] = static_cast<double>(reports);
}
BENCHMARK(BM_ImportSkipColumnOverEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportRunInLocalMode(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchStoreCopy copy(bench::collectionImportRunStore());
        bench::readyCollectionImportRun(copy);
        SqliteDatabase* database = copy.store.get();
        CollectionRepositoryBackend backend =
            bench::localCollectionBackend([database]() -> SqliteDatabase& { return *database; }, "local-organization");
        auto items = std::make_shared<CollectionItemRepository>(std::move(backend));
        // The run makes each append's payloads from the checked rows, as the dialog's run does.
        const auto& held = screensRows();
        const std::shared_ptr<const CollectionImportValidator> validator(std::shared_ptr<const void>(), &screensValidator());
        const CollectionImportRunRows rows = collectionImportRunRows(
            validator, std::make_shared<const std::vector<CollectionImportPreviewRow>>(held.begin(), held.begin() + count));
        CollectionImportJobCalls calls;
        calls.createJob = [items](long long total, const std::string& key) { return items->createImportJob(total, key); };
        calls.fetchJob = [items](const std::string& id) { return items->fetchImportJob(id); };
        calls.appendRows = [items](const std::string& id, const ScreensJson& chunk, long long start) {
            return items->appendImportJobRows(id, chunk, start);
        };
        calls.startJob = [items](const std::string& id) { return items->startImportJob(id); };
        calls.processJob = [items](const std::string& id, int limit) { return items->processImportJob(id, limit); };
        calls.fetchJobRows = [items](const std::string& id) { return items->fetchImportJobRows(id); };
        CollectionImportAttemptSlot slot;
        CollectionImportRunHooks hooks;
        auto last = std::chrono::steady_clock::now();
        double longestGap = 0;
        hooks.onProgress = [&](const CollectionImportProgress&) {
            const auto now = std::chrono::steady_clock::now();
            longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        };
        state.ResumeTiming();
        last = std::chrono::steady_clock::now();
        const auto outcome = runCollectionImportRows(rows, calls, slot, hooks, lookupAppLocalizations("en"));
        state.PauseTiming();
        state.counters["imported"] = static_cast<double>(collectionImportIntValue(outcome.summary.value("imported", ScreensJson())));
        state.counters["longestGapMs"] = longestGap;
        state.ResumeTiming();
        if (outcome.failureMessage) {
            state.SkipWithError(outcome.failureMessage->c_str());
            break;
        }
    }
}
BENCHMARK(BM_ImportRunInLocalMode)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace shelvora
