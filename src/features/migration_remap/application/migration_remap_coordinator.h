#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/migration_remap/application/migration_remap_state.h"

namespace shelvora {

class MigrationRemapRepository;
class MigrationRemapSourceService;
struct PreparedMigrationRemapSource;

// Holds what the remap screen shows and performs what it asks: the remap history, the choice of
// source (a package file or the legacy database), column choices, staging and analysis, paged
// findings per entity with a selection that survives paging, preview, apply and the report.
//
// Threads: every operation with a phase is synchronous and is meant to run on a worker
// (runInBackground); only one runs at a time, and a call while one runs returns at once and does
// nothing. The immediate operations and `state()` may be called from the screen's thread at any
// time. After every change the listener is called, on whichever thread made the change: the
// screen turns it into a queued signal and reads `state()` on its own thread. `cancel()` and
// `dispose()` set atomic flags that the running operation checks between steps.
class MigrationRemapCoordinator {
public:
    using Json = nlohmann::ordered_json;
    using Listener = std::function<void()>;
    // One text per report header for a report item (called on the worker).
    using RowBuilder = std::function<std::vector<std::string>(const Json& item)>;

    static constexpr const char* kLogSource = "MigrationRemapCoordinator";
    static constexpr std::size_t kBatchRecords = 250;
    static constexpr std::size_t kBatchBytes = 4194304;
    static constexpr std::size_t kMaxRecordBytes = 1048576;
    static constexpr long long kAnalyzeLimit = 250;

    MigrationRemapCoordinator(std::shared_ptr<MigrationRemapRepository> repository,
                              std::shared_ptr<MigrationRemapSourceService> sourceService);
    ~MigrationRemapCoordinator();
    MigrationRemapCoordinator(const MigrationRemapCoordinator&) = delete;
    MigrationRemapCoordinator& operator=(const MigrationRemapCoordinator&) = delete;

    void setListener(Listener listener);
    MigrationRemapState state() const;
    bool busy() const;

    // Operations with a phase (run on a worker).
    void load();
    void refresh();
    void findings(std::optional<std::string> status, std::optional<long long> nextPage = std::nullopt,
                  std::optional<long long> nextPerPage = std::nullopt);
    void selectRun(const Json& run);
    void selectEntity(const std::string& entity);
    void selectAllMatching();
    void choosePackage(const std::string& path);
    void prepareLegacy(const std::string& path);
    void analyze(bool recoverCollectionFields = false, const std::optional<std::string>& transferJobId = std::nullopt);
    void previewSelected();
    void apply(const std::string& confirmation);
    // Writes the review report of the selected run as "csv", "xlsx" or "pdf" without ever
    // replacing an existing file; a failure leaves its code in the state's error.
    void exportReport(const std::string& path, const std::string& format, const std::vector<std::string>& headers,
                      const RowBuilder& rowBuilder, const std::string& title);

    // Immediate operations (any thread; ignored while an operation runs unless said otherwise).
    void select(const Json& item, bool selected);
    void selectVisible(const std::vector<Json>& items, bool selected);
    void chooseMapping(const Json& mapping, const std::string& column);
    // Only while staging or analysing: the running operation stops at its next check.
    void cancel();
    // The screen goes away: running work stops at its next check without notifying, the prepared
    // legacy source is closed, the listener is released.
    void dispose();

    // The header's mapping descriptions, and those of one section ("collection" or "member").
    std::vector<Json> sourceMappings() const;
    std::vector<Json> mappingsFor(const std::string& section) const;

    static std::string mappingSection(const Json& mapping);
    static std::string mappingGroup(const Json& mapping);
    // Text mappings, the material type and category of catalogue records, member e-mail and phone
    // (picture mappings are shown but not configurable).
    static bool isConfigurableMapping(const Json& mapping);
    static bool isTextMapping(const Json& mapping);
    static std::vector<std::string> safeColumns(const Json& mapping);
    static std::string sourceColumnLabel(const Json& mapping, const std::string& column);
    static bool isSelectable(const Json& item);
    // Defensive readers of results: a non-map is an empty map, a list's non-maps are empty maps,
    // an integer is the value's text as a whole number (0 otherwise: "5.0" gives 0).
    static Json map(const Json& value);
    static std::vector<Json> maps(const Json& value);
    static long long integer(const Json& value);

    // The package readers (see RemapSourcePackage).
    static void readPackage(const std::filesystem::path& path, const std::function<bool(Json&&)>& sink);
    static void validateHeader(const Json& header);
    static Json mapSourceRecord(const Json& record, const Json& choices);
    // One CSV line (without its line feed): every cell quoted, a formula start neutralised.
    static std::string csvRow(const std::vector<std::string>& cells);

private:
    struct Impl;
    std::shared_ptr<Impl> _impl;
};

}  // namespace shelvora
