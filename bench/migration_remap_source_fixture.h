#pragma once

// The remap source at the size of the 100k-item migration: the previous database (100k items,
// 20k members, 110k loans, about 330k records) and a repository that serves its manifest and
// accepts its staged batches from memory, for the benchmarks of the source and of the page.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/legacy_migration/legacy_remap_source_reader.h"
#include "features/migration_remap/application/migration_remap_source_service.h"
#include "features/migration_remap/data/migration_remap_repository.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora::bench::remap {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr long long kItems = 100000;
constexpr long long kMembers = 20000;
constexpr long long kLoans = 110000;
constexpr long long kRecords = 2 * kItems + kMembers + kLoans;

// The previous database at `1 / divisor` of its size (1: the 100k-item library), made once per
// size.
inline fs::path legacyFile(long long divisor = 1) {
    static testing::TemporaryDirectory folder;
    static std::map<long long, fs::path> made;
    divisor = std::max(1LL, divisor);
    if (const auto found = made.find(divisor); found != made.end()) return found->second;
    const std::string items = std::to_string(kItems / divisor);
    const std::string members = std::to_string(kMembers / divisor);
    const std::string loans = std::to_string(kLoans / divisor);
    const fs::path path = folder.path() / ("remap-source-" + std::to_string(divisor) + ".db");
    testing::LegacyDatabaseFixture db(path);
    db.coreTables().itemTable().historyTables();
    db.execute("BEGIN");
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + items +
               ") INSERT INTO itemDetails (itemTitle, itemAccession, itemCat, itemAuthor, imagePath) "
               "SELECT 'Title ' || i, 'ACC' || i, 'Book', 'Author ' || (i % 5000), 'img/' || i || '.jpg' FROM n");
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + members +
               ") INSERT INTO borrowerDetails (brrId, brrName, brrCategory, brrEmail) "
               "SELECT 'B' || i, 'Member ' || i, 'Student', 'm' || i || '@example.org' FROM n");
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + loans +
               ") INSERT INTO issuedItem (brrId, itemAccn, issueDate, dueDate, itemReturned) "
               "SELECT 'B' || (i % " + members + " + 1), 'ACC' || (i % " + items + " + 1), '01/02/2020', '15/02/2020', 'yes' FROM n");
    db.execute("COMMIT");
    made.emplace(divisor, path);
    return path;
}

// The mapping of record `index` in manifest order.
inline Json mappingAt(long long index) {
    if (index < kItems) return {{"source_table", "itemDetails"}, {"source_key", std::to_string(index + 1)},
                                {"target_table", "library_catalogs"}, {"target_id", "lc"}};
    index -= kItems;
    if (index < kItems) return {{"source_table", "itemDetails"}, {"source_key", std::to_string(index + 1)},
                                {"target_table", "copies"}, {"target_id", "c"}};
    index -= kItems;
    if (index < kMembers) return {{"source_table", "borrowerDetails"}, {"source_key", std::to_string(index + 1)},
                                  {"target_table", "members"}, {"target_id", "m"}};
    index -= kMembers;
    return {{"source_table", "issuedItem"}, {"source_key", std::to_string(index + 1)},
            {"target_table", "circulation_transactions"}, {"target_id", "t"}};
}

inline Json manifestPage(long long page) {
    Json mappings = Json::array();
    for (long long i = (page - 1) * 25; i < std::min(kRecords, page * 25); ++i) mappings.push_back(mappingAt(i));
    return {{"legacy_run", {{"id", "lm_run_1"}, {"status", "completed"}, {"source_fingerprint", std::string(64, 'a')}}},
            {"mappings", mappings}, {"total", kRecords}};
}

// Answers the eligibility, serves the manifest and the report from memory and accepts every
// staged batch.
class MemoryRemapRepository final : public MigrationRemapRepository {
public:
    Json execute(const std::string& action, const Json& payload) override {
        if (action == "eligibility") return {{"eligible", true}, {"runs", Json::array()}};
        if (action == "source_manifest") return manifestPage(payload["page"].get<long long>());
        if (action == "start") return {{"run", {{"id", "run-1"}, {"status", "staged"}}}};
        if (action == "stage") {
            staged += static_cast<long long>(payload["records"].size());
            return Json::object();
        }
        if (action == "analyze") return {{"run", {{"id", "run-1"}, {"status", "ready"}, {"processed", staged.load()}}}};
        if (action == "report") {
            const long long page = payload["page"].get<long long>();
            Json items = Json::array();
            for (long long i = (page - 1) * 100; i < std::min(reportRows, page * 100); ++i) {
                items.push_back({{"record", "Record " + std::to_string(i)}, {"field", "shelf_location"},
                                 {"before", "Shelf A"}, {"after", "=Shelf B"}, {"status", "applied"}});
            }
            return {{"items", items}, {"total", reportRows}};
        }
        return {{"items", Json::array()}, {"total", 0}};
    }
    std::atomic<long long> staged{0};
    long long reportRows = 100000;
};

// The legacy file prepared without the copy tool: its session and one open reader.
class BenchSourceService final : public MigrationRemapSourceService {
public:
    BenchSourceService() : MigrationRemapSourceService(nullptr) {}
    std::shared_ptr<PreparedMigrationRemapSource> prepare(const std::string& path,
                                                          std::shared_ptr<MigrationRemapRepository> repository) override {
        auto prepared = std::make_shared<PreparedMigrationRemapSource>();
        {
            testing::LegacyDatabaseFixture db(path);
            prepared->session = db.session();
        }
        prepared->session.workingCopyPath = path;
        prepared->session.family = legacy_migration::LegacySchemaFamily::coreImagePath;
        prepared->repository = std::move(repository);
        prepared->reader = std::make_unique<legacy_migration::LegacyRemapSourceReader>(prepared->session, "Asia/Dhaka");
        prepared->firstManifest = manifestPage(1);
        prepared->header = {{"format", "shelvora-remap-v1"},
                            {"source_fingerprint", std::string(64, 'a')},
                            {"legacy_run", prepared->firstManifest["legacy_run"]},
                            {"field_mappings", Json::array()},
                            {"record_count", kRecords}};
        return prepared;
    }
};

}  // namespace shelvora::bench::remap
