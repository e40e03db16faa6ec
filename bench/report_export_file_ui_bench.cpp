// A local report exported to a file on disk at library scale, as the workspace's Export runs it:
// the 100,000 withdrawn copies of one library of 250k titles with 1M copies, read by the report
// runner and written page by page through the reporting service. Goals: CSV <= 1.5 s, XLSX <= 6 s,
// PDF <= 10 s, the file whole on disk. "peak_over_start_MiB" is how far the process's resident size
// rose above its size at the export's start: the rows are never held whole, so it stays near a
// page of rows plus the file being assembled ("file_MiB") and the store's usual page cache (the
// copies are read apart from their holdings, each holding once; goal: no higher than the 303 MiB
// of CSV and 304-311 MiB of PDF once measured); "peak_MiB" is the process's whole peak (the
// store's fixture included). "longestLockWaitMs" is the longest a second caller, asking for the
// store every millisecond, waited for it (goal about 100 ms).
// "pages_read_per_export" is how many pages the store's connection read from its file (and
// decrypted) for one export: a page cache too small for the read shows as pages read again;
// "file_pages_read_per_export" counts the pages every connection of the export read. The store is never
// analysed. SHELVORA_BENCH_EXPORT_COPY=folder keeps the last file written there. BM_ReportExportWholeResultCsv makes the same CSV from the whole result
// at once, for comparison. SHELVORA_REPORT_BENCH_SCALE=N divides every count by N.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>
#include <sqlcipher/sqlite3.h>

#include "bench_store.h"
#include "process_counters.h"
#include "core/printing/report_export_pdf/report_export_pdf.h"
#include "core/services/implementations/sqlite/sqlite_reporting_service.h"
#include "core/utils/atomic_file.h"
#include "report_bench_store.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// The process's resident size now ("VmRSS") or at its peak since the last reset ("VmHWM"), in KiB.
long residentKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Starts the peak resident size again from the present size, once the memory freed by earlier
// work is handed back.
void resetResidentPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void flushToDisk(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// `whole`: the file's bytes made from the whole result at once (exportReport, as the cloud mode's
// files and scheduled reports are), then written, for the comparison of time and memory.
void exportToFile(benchmark::State& state, const char* format, const char* extension, bool whole = false) {
    installReportExportPdfWriter();
    testing::IsolatedDataFolder folder;
    const auto file = folder.root() / "reports.sqlite";
    std::filesystem::copy_file(bench::reportPristineStore(false), file);
    // The copy is on disk before anything is timed: its 1.5 GB written back by the system during
    // the runs stalled the store's own commits under its lock (a second and more on a busy disk).
    flushToDisk(file);
    auto store = bench::openBenchStore(file, bench::kReportActor);
    SqliteReportingService reporting(*store);
    const Json request{{"report_key", "collection.summary"},
                       {"filters", {{"copy_status", "withdrawn"}}},
                       {"format", format},
                       {"locale", "en"},
                       {"orientation", "landscape"}};
    const std::string target = (folder.root() / (std::string("withdrawn.") + extension)).string();
    // The catalogue step and the first statement preparations.
    reporting.previewExport(bench::kReportTenant, "collection", request);

    std::atomic<bool> running = true;
    std::atomic<long long> longestWait = 0;
    std::thread probe([&] {
        while (running) {
            const auto asked = std::chrono::steady_clock::now();
            store->withConnection([](sqlite::Connection&) {});
            const auto waited =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - asked);
            if (waited.count() > longestWait) longestWait = waited.count();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    double peakOverStart = 0;
    double peak = 0;
    // Pages the store read from its file (each decrypted) while it exported.
    const auto pagesRead = [&] {
        int read = 0;
        int highest = 0;
        store->withConnection([&](sqlite::Connection& db) {
            sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_MISS, &read, &highest, 0);
        });
        return read;
    };
    const int pagesBefore = pagesRead();
    const long long bytesBefore = bench::processIoBytes("rchar:");
    double cpuMs = 0;
    for (auto _ : state) {
        resetResidentPeak();
        const long start = residentKiB("VmRSS");
        const double cpuBefore = bench::cpuTimeMs(CLOCK_PROCESS_CPUTIME_ID);
        if (whole) {
            writeFileAtomically(target, reporting.exportReport(bench::kReportTenant, "collection", request));
        } else {
            reporting.exportReportToFile(bench::kReportTenant, "collection", request, target);
        }
        cpuMs += bench::cpuTimeMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
        peakOverStart = std::max(peakOverStart, static_cast<double>(residentKiB("VmHWM") - start) / 1024);
        peak = std::max(peak, static_cast<double>(residentKiB("VmHWM")) / 1024);
    }
    running = false;
    probe.join();
    // SHELVORA_BENCH_EXPORT_COPY=folder keeps a copy of the written file there, to compare builds.
    if (const char* kept = std::getenv("SHELVORA_BENCH_EXPORT_COPY")) {
        const auto copy = std::filesystem::path(kept) / std::filesystem::path(target).filename();
        std::filesystem::copy_file(target, copy, std::filesystem::copy_options::overwrite_existing);
    }
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(target)) / (1 << 20);
    state.counters["peak_over_start_MiB"] = peakOverStart;
    state.counters["peak_MiB"] = peak;
    // Every thread's, the second connection's and the probe's included ("CPU" is this thread's alone).
    state.counters["process_cpu_ms_per_export"] = cpuMs / static_cast<double>(state.iterations());
    state.counters["longestLockWaitMs"] = static_cast<double>(longestWait) / 1000.0;
    state.counters["pages_read_per_export"] =
        static_cast<double>(pagesRead() - pagesBefore) / static_cast<double>(state.iterations());
    // Every connection's reads (the store's page is 4 KiB), /proc/self/status and the like included.
    state.counters["file_pages_read_per_export"] =
        static_cast<double>(bench::processIoBytes("rchar:") - bytesBefore) / 4096.0 / static_cast<double>(state.iterations());
}

void BM_ReportExportToFileCsv(benchmark::State& state) { exportToFile(state, "csv", "csv"); }
BENCHMARK(BM_ReportExportToFileCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportExportWholeResultCsv(benchmark::State& state) { exportToFile(state, "csv", "csv", true); }
BENCHMARK(BM_ReportExportWholeResultCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportExportToFileXlsx(benchmark::State& state) { exportToFile(state, "excel", "xlsx"); }
BENCHMARK(BM_ReportExportToFileXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReportExportToFilePdf(benchmark::State& state) { exportToFile(state, "pdf", "pdf"); }
BENCHMARK(BM_ReportExportToFilePdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace shelvora
