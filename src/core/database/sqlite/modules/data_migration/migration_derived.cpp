#include <algorithm>
#include <optional>

#include "core/database/sqlite/modules/data_migration/member_search_rebuild.h"
#include "core/database/sqlite/modules/data_migration/migration_scope.h"
#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"

namespace shelvora {

using namespace data_migration;

namespace {

constexpr int kFillBatch = 2000;
// Mappings read under one hold of the store's lock.
constexpr std::size_t kMappingPage = 1000;

Json storedRun(sqlite::Connection& db, const std::string& runId, const std::string& organization) {
    const auto run = db.queryOne("SELECT * FROM data_migration_runs WHERE id = ? AND tenant_id = ?", {runId, organization});
    if (!run) throw StateError("The local migration checkpoint is missing or invalid.");
    return *run;
}

}  // namespace

Json DataMigrationModule::rebuildDataMigrationDerivedData(const std::string& runId, const std::string& organizationId) {
    const std::string organization = requireOwnOrganization(organizationId);
    std::vector<std::string> memberIds;
    std::string memberColumns;
    bool rebuild = false;
    _database.withConnection([&](sqlite::Connection& db) {
        const Json run = storedRun(db, runId, organization);
        const Json categories = migrationJsonMapOrList(run.at("categories_json"), Json::array());
        const bool moved = categories.is_array() &&
                           std::any_of(categories.begin(), categories.end(), [](const Json& c) { return c == "members"; });
        rebuild = moved && migrationTableExists(db, "members") && migrationColumns(db, "members").contains("search_index");
        if (!rebuild) return;
        // Only what the text is built from: a whole row a member is most of a batch's reading.
        const auto columns = migrationColumns(db, "members");
        for (const char* column : {"id", "search_index", "member_type_id", "membership_plan_id", "full_name", "email",
                                   "phone", "phone_identity", "status"}) {
            if (!columns.contains(column)) continue;
            memberColumns += (memberColumns.empty() ? "" : ", ") + sqlite::quoteIdentifier(column);
        }
        members::createMemberSearchFts(db);
        members::ensureMemberSearchFtsKeys(db);
    });
    if (!rebuild) {
        _database.markAsDirty();
        return {{"membersSearchIndex", 0}};
    }
    // The members this run brought or matched; members it did not touch keep their texts. Read a
    // page of mappings at a time (in the order of their keys), leaving the store to others
    // between pages, then put in the members' rowid order, so that each batch rewrites
    // neighbouring rows and full-text rows. A member mapped twice is rebuilt once.
    std::vector<std::pair<long long, std::string>> mapped;
    for (std::optional<std::string> after;;) {
        std::size_t read = 0;
        _database.withConnection([&](sqlite::Connection& db) {
            sqlite::Params params{runId, organization};
            if (after) params.emplace_back(*after);
            params.emplace_back(static_cast<std::int64_t>(kMappingPage));
            for (const auto& row : db.query("SELECT mm.source_key_hash, m.rowid AS member_rowid, mm.destination_id FROM "
                                            "data_migration_mappings mm INNER JOIN members m ON m.id = mm.destination_id "
                                            "WHERE mm.migration_run_id = ? AND mm.table_name = 'members' AND m.tenant_id "
                                            "= ?" +
                                                std::string(after ? " AND mm.source_key_hash > ?" : "") +
                                                " ORDER BY mm.source_key_hash LIMIT ?",
                                            params)) {
                ++read;
                after = migrationText(row, "source_key_hash");
                mapped.emplace_back(migrationInt(row.at("member_rowid")), migrationText(row, "destination_id"));
            }
        });
        if (read < kMappingPage) break;
    }
    std::sort(mapped.begin(), mapped.end());
    mapped.erase(std::unique(mapped.begin(), mapped.end()), mapped.end());
    memberIds.reserve(mapped.size());
    for (auto& [rowid, id] : mapped) memberIds.push_back(std::move(id));
    // In short batches, so that the desk is never kept waiting for the whole rebuild.
    rebuildMemberSearchTexts(_database, organization, memberIds, memberColumns, _memberSearchBatch,
                             [this] { crashPoint("member-search-batch"); });
    bool complete = true;
    _database.withConnection([&](sqlite::Connection& db) {
        complete = !db.tableExists("member_search_fts") || members::memberSearchFtsComplete(db, organization);
    });
    // Every member of the organization ends with exactly one full-text row.
    for (long long after = 0; !complete;) {
        std::optional<long long> next;
        _database.executeTransaction([&](sqlite::Connection& db) {
            next = members::fillMemberSearchFtsBatch(db, organization, after, kFillBatch).next;
        });
        if (!next) break;
        after = *next;
    }
    long long total = 0;
    _database.withConnection([&](sqlite::Connection& db) {
        total = migrationInt(db.queryOne("SELECT COUNT(*) AS total FROM members WHERE tenant_id = ?", {organization})
                                 ->at("total"));
    });
    _database.markAsDirty();
    return {{"membersSearchIndex", total}};
}

Json DataMigrationModule::validateDataMigrationResult(const std::string& runId, const std::string& organizationId) {
    const std::string organization = requireOwnOrganization(organizationId);
    Json result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const Json run = storedRun(db, runId, organization);
        const long long expected = migrationInt(run.at("expected_records"));
        const long long processed = migrationInt(run.at("processed_records"));
        const long long failed = migrationInt(run.at("failed_records"));
        const long long issues = static_cast<long long>(db.query("PRAGMA foreign_key_check").size());
        Json checks = Json::array();
        checks.push_back({{"code", "record_count"},
                          {"passed", expected == processed},
                          {"expected", expected},
                          {"actual", processed}});
        checks.push_back({{"code", "foreign_keys"}, {"passed", issues == 0}, {"issues", issues}});
        checks.push_back({{"code", "row_failures"}, {"passed", failed == 0}, {"issues", failed}});
        const bool passed = expected == processed && issues == 0 && failed == 0;
        Json summary = migrationJsonMap(run.at("summary_json"));
        summary["validation"] = {{"passed", passed}, {"checks", checks}};
        db.execute(
            "UPDATE data_migration_runs SET stage = ?, failure_code = ?, failure_message = ?, summary_json = ?, "
            "updated_at = ? WHERE id = ?",
            {passed ? "verified" : "verification_failed",
             passed ? sqlite::Value() : sqlite::Value("post_migration_validation_failed"),
             passed ? sqlite::Value() : sqlite::Value("Post-migration validation found records requiring attention."),
             summary.dump(-1, ' ', false, Json::error_handler_t::replace), migrationNow(_database.clock()), runId});
        result = {{"passed", passed}, {"checks", std::move(checks)}};
    });
    _database.markAsDirty();
    return result;
}

}  // namespace shelvora
