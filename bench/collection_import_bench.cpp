// Collection import files of 100,000 rows: CSV (about 30 MB) parsed within 3 s, XLSX within 8 s,
// ODS within 10 s; the row checks of 100,000 rows within 10 s with the file's accession conflicts
// within 1 s; a cover archive of 5,000 images staged within 20 s; the length bounds add at most 3 %
// to a 100,000-row import (BM_CollectionImportBoundChecks). Each reports the process's peak
// resident memory, and each read the memory of the file and its reading against the file size
// (goal: at most 4 times); run one benchmark per process (--benchmark_filter) for a peak that
// belongs to it.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/catalog_field_bounds.h"
#include "core/localization/app_localizations.h"
#include "core/utils/spreadsheet_writers.h"
#include "core/utils/zip_memory_writer.h"
#include "features/collection_manager/data/collection_import_archives.h"
#include "features/collection_manager/data/collection_import_file_reader.h"
#include "features/collection_manager/domain/collection_import_copies.h"
#include "features/collection_manager/domain/collection_import_preview.h"
#include "features/collection_manager/domain/collection_import_row_payload.h"
#include "features/collection_manager/domain/collection_import_validation.h"
#include "support/test_environment.h"

namespace {

using ImportBenchJson = nlohmann::ordered_json;
constexpr int kImportBenchRows = 100'000;

double importBenchPeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Twenty columns of a vendor's catalogue list, about 300 bytes a row.
const shelvora::SpreadsheetTable& importBenchTable() {
    static const shelvora::SpreadsheetTable table = [] {
        shelvora::SpreadsheetTable rows;
        rows.push_back({"Title", "Subtitle", "Author", "ISBN", "Publisher", "Publication Year", "Edition", "Language",
                        "Subject", "Keywords", "Library", "Accession Number", "Copies", "Barcode", "Shelf Location",
                        "Vendor", "Price", "Acquisition Date", "Remarks", "Call Number"});
        for (int i = 0; i < kImportBenchRows; ++i) {
            const std::string n = std::to_string(i);
            rows.push_back({"A study of library systems volume " + n, "Collected papers and notes " + n,
                            "Author Name " + std::to_string(i % 5000), "978000000000" + std::to_string(i % 10),
                            "Example Publisher House", std::to_string(1950 + i % 70), "2nd", "English",
                            "Library science; cataloguing", "libraries, systems", "Main Library", "ACC-" + n, "1",
                            "BC-" + n, "Stack " + std::to_string(i % 40), "Book Vendor Ltd", "450.00",
                            "15/01/2024", "Donated in the annual drive", "020.1 LIB"});
        }
        return rows;
    }();
    return table;
}

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM"); 0 where there is none.
double importBenchStatusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0;
}

// Bytes the allocator has handed out and not yet taken back, in megabytes: from its heap and, for
// large blocks, mapped on their own.
double importBenchAllocatedMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The resident memory now, with the process's high-water mark moved down to it, so that a later
// peak belongs to what runs after. Freed memory goes back to the system first: pages the fixture
// left resident would otherwise take allocations without raising the mark.
double importBenchResetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return importBenchStatusMegabytes("VmRSS");
}

// read_mb: the file's bytes and what reading them adds at its peak (the fixture table the file
// was written from left out); goal: at most 4 times file_mb. rows_mb: what the rows read hold.
template <typename Parse>
void measureRead(benchmark::State& state, std::size_t bytes, Parse&& parse) {
    const double before = importBenchResetPeak();
    const double allocated = importBenchAllocatedMegabytes();
    for (auto _ : state) {
        const shelvora::CollectionImportRows rows = parse();
        benchmark::DoNotOptimize(rows.size());
        state.counters["rows_mb"] = importBenchAllocatedMegabytes() - allocated;
    }
    const double fileMegabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["file_mb"] = fileMegabytes;
    state.counters["read_mb"] = importBenchStatusMegabytes("VmHWM") - before + fileMegabytes;
    state.counters["peak_rss_mb"] = importBenchPeakMegabytes();
}

void BM_CollectionImportParseCsv(benchmark::State& state) {
    const std::string bytes = shelvora::spreadsheetCsv(importBenchTable());
    measureRead(state, bytes.size(), [&] { return shelvora::parseCollectionImportRows("catalogue.csv", bytes); });
}
BENCHMARK(BM_CollectionImportParseCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CollectionImportParseXlsx(benchmark::State& state) {
    const std::string bytes = shelvora::spreadsheetXlsx(importBenchTable(), "Catalogue");
    measureRead(state, bytes.size(), [&] { return shelvora::parseCollectionImportRows("catalogue.xlsx", bytes); });
}
BENCHMARK(BM_CollectionImportParseXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CollectionImportParseOds(benchmark::State& state) {
    const std::string bytes = shelvora::spreadsheetOds(importBenchTable(), "Catalogue");
    measureRead(state, bytes.size(), [&] { return shelvora::parseCollectionImportRows("catalogue.ods", bytes); });
}
BENCHMARK(BM_CollectionImportParseOds)->Unit(benchmark::kMillisecond)->Iterations(1);

shelvora::CollectionImportValidationInputs importBenchInputs() {
    shelvora::CollectionImportValidationInputs inputs;
    inputs.materialTypes = shelvora::builtInCollectionMaterialTypes();
    shelvora::Library main;
    main.id = "lib-1";
    main.name = "Main Library";
    inputs.libraries = {main};
    inputs.materialTypeKey = "book";
    inputs.globalAccessionMode = "manual";
    inputs.today = "2026-12-18";
    return inputs;
}

// The CSV of the fixture's first `rows` rows.
std::string importBenchCsv(std::size_t rows) {
    const auto& table = importBenchTable();
    const shelvora::SpreadsheetTable head(table.begin(), table.begin() + static_cast<long>(std::min(rows + 1, table.size())));
    return shelvora::spreadsheetCsv(head);
}

// The rows are checked as the import dialog holds them: compact, as the reader gives them.
void BM_CollectionImportValidateRows(benchmark::State& state) {
    const auto rows = shelvora::parseCollectionImportRows("catalogue.csv", importBenchCsv(static_cast<std::size_t>(state.range(0))));
    const shelvora::CollectionImportValidator validator(importBenchInputs(), shelvora::lookupAppLocalizations("en"));
    for (auto _ : state) {
        const auto result = validator.validate(rows);
        benchmark::DoNotOptimize(result.previewRows.data());
        state.counters["valid_rows"] = static_cast<double>(result.summary["catalogueRows"].get<long long>());
    }
    state.counters["peak_rss_mb"] = importBenchPeakMegabytes();
}
// The checks run on two threads: the CPU time is the whole process's.
BENCHMARK(BM_CollectionImportValidateRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Arg(10'000)
    ->Arg(kImportBenchRows);

// The cover and file-column check the dialog runs after reading a sheet and validation runs
// again at its start, over 100,000 rows without such a column: /1 reads the sheet's columns as
// the dialog now does, /0 makes every row an object first, as both did before.
void BM_CollectionImportAttachmentNeeds(benchmark::State& state) {
    const auto rows = shelvora::parseCollectionImportRows("catalogue.csv", importBenchCsv(kImportBenchRows));
    for (auto _ : state) {
        if (state.range(0) == 1) {
            benchmark::DoNotOptimize(shelvora::collectionImportAttachmentNeeds(rows));
        } else {
            ImportBenchJson row;
            benchmark::DoNotOptimize(shelvora::collectionImportAttachmentNeeds(
                rows.size(), [&](std::size_t i) -> const ImportBenchJson& { return row = rows[i]; }));
        }
    }
}
BENCHMARK(BM_CollectionImportAttachmentNeeds)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

// What the import dialog holds from a CSV of 100,000 rows, read and checked: the file's bytes, the
// rows read and the checked rows (each with its source row, payload and plan). screen_mb: the
// memory at the peak of reading and checking; rows_mb: the rows read, compact; json_rows_mb: the
// same rows as JSON objects, the form the dialog used to keep (and copy) for validation;
// checked_mb: the checked rows, and of them plans_mb, source_rows_mb, accessions_mb (what the
// file's accession check reads of the payloads, which the rows no longer hold) and issues_mb.
void BM_CollectionImportDialogMemory(benchmark::State& state) {
    const std::string bytes = importBenchCsv(kImportBenchRows);
    const shelvora::CollectionImportValidator validator(importBenchInputs(), shelvora::lookupAppLocalizations("en"));
    for (auto _ : state) {
        const double before = importBenchResetPeak();
        double allocated = importBenchAllocatedMegabytes();
        const auto rows = std::make_shared<const shelvora::CollectionImportRows>(
            shelvora::parseCollectionImportRows("catalogue.csv", bytes));
        state.counters["rows_mb"] = importBenchAllocatedMegabytes() - allocated;
        allocated = importBenchAllocatedMegabytes();
        auto result = validator.validate(rows);
        benchmark::DoNotOptimize(result.previewRows.data());
        state.counters["checked_mb"] = importBenchAllocatedMegabytes() - allocated;
        state.counters["screen_mb"] =
            importBenchStatusMegabytes("VmHWM") - before + static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
        // What each part of the checked rows holds, freed part by part.
        const auto freed = [&](const char* counter, auto&& release) {
            const double held = importBenchAllocatedMegabytes();
            for (auto& row : result.previewRows) release(row);
            state.counters[counter] = held - importBenchAllocatedMegabytes();
        };
        freed("plans_mb", [](shelvora::CollectionImportPreviewRow& row) { row.plan = nullptr; });
        freed("source_rows_mb", [](shelvora::CollectionImportPreviewRow& row) { row.sourceRow = nullptr; });
        freed("accessions_mb", [](shelvora::CollectionImportPreviewRow& row) { row.accessions = nullptr; });
        freed("issues_mb", [](shelvora::CollectionImportPreviewRow& row) {
            row.issues = {};
            row.errors = {};
            row.warnings = {};
        });
        allocated = importBenchAllocatedMegabytes();
        {
            const auto asJson = rows->toJson();
            state.counters["json_rows_mb"] = importBenchAllocatedMegabytes() - allocated;
        }
    }
    state.counters["file_mb"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    state.counters["peak_rss_mb"] = importBenchPeakMegabytes();
}
BENCHMARK(BM_CollectionImportDialogMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// One fix to one row of the dialog's 100,000 checked rows, then the check again that follows it:
// the fixed row gets cells of its own, the others keep reading the sheet, and the new check runs
// while the rows it replaces are still held, as in the dialog. screen_mb: the memory at the peak
// from reading the file to the second check's end (goal: at most 500).
void BM_CollectionImportDialogMemoryAfterAFix(benchmark::State& state) {
    const std::string bytes = importBenchCsv(kImportBenchRows);
    const shelvora::CollectionImportValidator validator(importBenchInputs(), shelvora::lookupAppLocalizations("en"));
    for (auto _ : state) {
        const double before = importBenchResetPeak();
        const auto rows = std::make_shared<const shelvora::CollectionImportRows>(
            shelvora::parseCollectionImportRows("catalogue.csv", bytes));
        auto result = validator.validate(rows);
        shelvora::CollectionImportFix fix;
        fix.columnUpdates = ImportBenchJson{{"isbn", "978-0-14-143951-8"}};
        auto fixed = shelvora::applyCollectionImportFix(result.previewRows, result.previewRows[1], fix, validator, {},
                                                        result.index);
        std::move(fixed).applyTo(result.previewRows);
        const auto again = shelvora::collectionImportRowsAfterFixes(result.previewRows, rows);
        const auto checkedAgain = validator.validate(again);
        benchmark::DoNotOptimize(checkedAgain.previewRows.data());
        state.counters["ready_after_fix"] = static_cast<double>(checkedAgain.previewRows[1].valid());
        state.counters["screen_mb"] =
            importBenchStatusMegabytes("VmHWM") - before + static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    }
    state.counters["peak_rss_mb"] = importBenchPeakMegabytes();
}
BENCHMARK(BM_CollectionImportDialogMemoryAfterAFix)->Unit(benchmark::kMillisecond)->Iterations(1);

// The run over the dialog's 100,000 checked rows: each append of 1,000 rows makes its payloads
// from the rows and lets them go once sent (here: once they are written out as the append's JSON).
// Every row with a payload is sent (the fixture's ISBNs leave nine rows in ten with an error, which
// the dialog would have fixed first). append_ms / slowest_append_ms: making one append's payloads;
// held_mb: the most an append held above the checked rows (goal: flat, one append's worth);
// screen_mb: the dialog's memory at its peak, from reading the file to the last append (goal: at
// most 500).
void BM_CollectionImportRunPayloads(benchmark::State& state) {
    const std::string bytes = importBenchCsv(kImportBenchRows);
    const shelvora::CollectionImportValidator validator(importBenchInputs(), shelvora::lookupAppLocalizations("en"));
    for (auto _ : state) {
        const double before = importBenchResetPeak();
        const auto rows = std::make_shared<const shelvora::CollectionImportRows>(
            shelvora::parseCollectionImportRows("catalogue.csv", bytes));
        const auto checked = validator.validate(rows).previewRows;
        std::vector<const shelvora::CollectionImportPreviewRow*> sent;
        for (const auto& row : checked) {
            if (row.hasPayload) sent.push_back(&row);
        }
        const double base = importBenchAllocatedMegabytes();
        double held = 0;
        double slowest = 0;
        std::size_t sentBytes = 0;
        const auto started = std::chrono::steady_clock::now();
        for (std::size_t from = 0; from < sent.size(); from += 1000) {
            const auto chunkStarted = std::chrono::steady_clock::now();
            const std::vector<const shelvora::CollectionImportPreviewRow*> part(
                sent.begin() + static_cast<std::ptrdiff_t>(from),
                sent.begin() + static_cast<std::ptrdiff_t>(std::min(sent.size(), from + 1000)));
            ImportBenchJson chunk = ImportBenchJson::array();
            for (auto& payload : validator.payloadsOf(part)) chunk.push_back(std::move(payload));
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - chunkStarted).count());
            held = std::max(held, importBenchAllocatedMegabytes() - base);
            sentBytes += chunk.dump().size();
        }
        const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        const double appends = static_cast<double>((sent.size() + 999) / 1000);
        state.counters["appends"] = appends;
        state.counters["append_ms"] = total / std::max(1.0, appends);
        state.counters["slowest_append_ms"] = slowest;
        state.counters["held_mb"] = held;
        state.counters["sent_mb"] = static_cast<double>(sentBytes) / (1024.0 * 1024.0);
        state.counters["screen_mb"] =
            importBenchStatusMegabytes("VmHWM") - before + static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    }
    state.counters["peak_rss_mb"] = importBenchPeakMegabytes();
}
BENCHMARK(BM_CollectionImportRunPayloads)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

void BM_CollectionImportFileConflicts(benchmark::State& state) {
    std::vector<ImportBenchJson> payloads;
    payloads.reserve(kImportBenchRows);
    for (int i = 0; i < kImportBenchRows; ++i) {
        // Every hundredth accession repeats an earlier one.
        const int accession = i % 100 == 99 ? i - 1 : i;
        payloads.push_back({{"libraryIds", {"lib-1"}},
                            {"copyRows", ImportBenchJson::array({{{"accessionNumber", "ACC " + std::to_string(accession)}}})}});
    }
    std::vector<shelvora::CollectionImportConflictRow> rows;
    for (int i = 0; i < kImportBenchRows; ++i) rows.push_back({i + 2, &payloads[static_cast<std::size_t>(i)]});
    for (auto _ : state) benchmark::DoNotOptimize(shelvora::collectionImportFileConflicts(rows));
}
BENCHMARK(BM_CollectionImportFileConflicts)->Unit(benchmark::kMillisecond)->Iterations(1);

double importBenchProcessCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// What the length bounds of a 100,000-row import cost against the import's own reading and
// checking of the file. A row meets them three times: the preview checks its catalogue values, the
// store's bulk run checks them again and its copy values before writing. checks_ms is those three
// passes over every row; read_check_ms the CSV read and the preview checks (CPU of both threads),
// which hold the bounds' first pass. share_pct = checks_ms / (read_check_ms - preview bound pass)
// * 100: the bounds' share of an import without them, leaving the store's writes out of the
// whole: an upper bound. The import's share adds the store's bulk run (bulk_import_bench) to the
// whole. Goal: at most 3 % of the import.
void BM_CollectionImportBoundChecks(benchmark::State& state) {
    const std::string bytes = importBenchCsv(kImportBenchRows);
    const shelvora::CollectionImportValidator validator(importBenchInputs(), shelvora::lookupAppLocalizations("en"));
    for (auto _ : state) {
        const double readStart = importBenchProcessCpuMilliseconds();
        const auto rows = shelvora::parseCollectionImportRows("catalogue.csv", bytes);
        const auto result = validator.validate(rows);
        const double readCheck = importBenchProcessCpuMilliseconds() - readStart;

        std::vector<const shelvora::CollectionImportPreviewRow*> withPayload;
        for (const auto& row : result.previewRows) {
            if (row.hasPayload) withPayload.push_back(&row);
        }
        const std::vector<ImportBenchJson> payloads = validator.payloadsOf(withPayload);
        std::vector<const ImportBenchJson*> dataFields;
        std::vector<const ImportBenchJson*> copyRows;
        for (const auto& payload : payloads) {
            const auto groups = payload.find("dataFields");
            const auto copies = payload.find("copyRows");
            if (groups != payload.end()) dataFields.push_back(&*groups);
            if (copies != payload.end()) copyRows.push_back(&*copies);
        }
        std::size_t refused = 0;
        const double catalogueStart = importBenchProcessCpuMilliseconds();
        for (const ImportBenchJson* groups : dataFields) {
            if (shelvora::collection::catalogFieldRefusal(*groups)) ++refused;
        }
        const double cataloguePass = importBenchProcessCpuMilliseconds() - catalogueStart;
        const double copyStart = importBenchProcessCpuMilliseconds();
        for (const ImportBenchJson* copies : copyRows) {
            if (shelvora::collection::copyRowsRefusal(*copies)) ++refused;
        }
        const double copyPass = importBenchProcessCpuMilliseconds() - copyStart;
        benchmark::DoNotOptimize(refused);

        const double checks = 2 * cataloguePass + copyPass;
        state.counters["rows_checked"] = static_cast<double>(dataFields.size());
        state.counters["refused"] = static_cast<double>(refused);
        state.counters["catalogue_pass_ms"] = cataloguePass;
        state.counters["copy_pass_ms"] = copyPass;
        state.counters["checks_ms"] = checks;
        state.counters["read_check_ms"] = readCheck;
        state.counters["share_pct"] = checks / (readCheck - cataloguePass) * 100.0;
    }
}
BENCHMARK(BM_CollectionImportBoundChecks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CollectionImportStageCovers(benchmark::State& state) {
    shelvora::testing::TemporaryDirectory folder;
    std::vector<shelvora::ZipMemoryEntry> entries;
    for (int i = 0; i < 5000; ++i) {
        entries.push_back({"covers/cover-" + std::to_string(i) + ".jpg", std::string(40 * 1024, static_cast<char>(i % 250)), false});
    }
    const auto archive = folder.path() / "covers.zip";
    std::ofstream(archive, std::ios::binary) << shelvora::writeZipInMemory(entries);
    long long run = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shelvora::stageCollectionImportCoverImages(archive, folder.path() / "local", ++run));
    }
    state.counters["peak_rss_mb"] = importBenchPeakMegabytes();
}
BENCHMARK(BM_CollectionImportStageCovers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
