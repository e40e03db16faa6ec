#include "core/database/sqlite/modules/data_quality_module.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "core/database/sqlite/migrations/data_quality_step.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/data_quality/quality_findings.h"
#include "core/database/sqlite/modules/data_quality/quality_sources.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/unflushed_run.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/security_service.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/support_logger.h"
#include "core/domain/data_quality/quality_diagnostic_cause.h"
#include "core/domain/data_quality/quality_rules.h"

namespace shelvora {
namespace {

using Json = DataQualityModule::Json;
using data_quality::kQualityBatchSize;
using data_quality::placeholders;

constexpr const char* kQualityUnknownCategory = "Unknown data quality category.";
constexpr int kQualityPageSize = 25;
constexpr int kQualityPreviewSize = 5;
constexpr long long kQualityMaxPage = 10000000;

// The ids of the access map's list as texts; a missing key or a value that is not a list is empty.
std::vector<std::string> qualityAccessList(const Json& access, const char* key) {
    std::vector<std::string> ids;
    if (!access.is_object()) return ids;
    const auto it = access.find(key);
    if (it == access.end() || !it->is_array()) return ids;
    for (const auto& value : *it) {
        if (value.is_string()) ids.push_back(value.get<std::string>());
        else if (value.is_number()) ids.push_back(value.dump());
    }
    return ids;
}

std::vector<std::string> qualityUniqueSorted(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool qualityContains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::string scanText(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

long long scanInteger(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

Json qualityDecodeObject(const Json& value) {
    if (!value.is_string()) return Json::object();
    Json decoded = Json::parse(value.get<std::string>(), nullptr, false);
    return decoded.is_object() ? decoded : Json::object();
}

const char* qualityNextPhase(const std::string& phase) {
    if (phase == "members") return "catalog";
    if (phase == "catalog") return "copies";
    return "completed";
}

const char* qualityScopeKeyOf(const std::string& phase) {
    return phase == "members" ? "memberLibraryIds" : "collectionLibraryIds";
}

long long qualityBoundedPage(long long page) { return std::clamp<long long>(page, 1, kQualityMaxPage); }

}  // namespace

DataQualityModule::DataQualityModule(SqliteDatabase& database) : _database(database) {}

std::string DataQualityModule::now() const { return formatUtcIsoTime(_database.clock().now()); }

std::string DataQualityModule::actorId() const { return _database.currentActorId().value_or(""); }

// Readiness once per opened database: the scan tables, then the member and catalogue tables the
// sources read, then the module's own counters and paging indexes.
void DataQualityModule::ensureTables() {
    const std::uint64_t opening = _database.openings();
    if (opening != 0 && _preparedOpening.load() == opening) return;
    _database.executeTransaction([](sqlite::Connection& db) { migrations::dataQualityStep(db); });
    _database.executeTransaction([](sqlite::Connection& db) { members::ensureMemberTables(db); });
    _database.collectionItems().ensureCollectionSchemaForLegacyMigration();
    _database.executeTransaction([](sqlite::Connection& db) { data_quality::ensureQualityReviewTables(db); });
    _preparedOpening.store(_database.openings());
}

sqlite::Row DataQualityModule::requireScan(sqlite::Connection& db, const std::string& tenantId,
                                           const std::string& scanId, const Json& access) const {
    auto scan = db.queryOne("SELECT * FROM data_quality_scans WHERE id = ? AND tenant_id = ? AND actor_id = ?",
                            {scanId, tenantId, actorId()});
    if (!scan) throw refusalError(RefusalCode::data_quality_scan_unavailable);
    const Json scope = qualityDecodeObject((*scan)["scope_json"]);
    for (const char* key : {"memberLibraryIds", "collectionLibraryIds"}) {
        const auto stored = qualityAccessList(scope, key);
        const auto allowed = qualityAccessList(access, key);
        for (const auto& id : stored) {
            if (!qualityContains(allowed, id)) throw refusalError(RefusalCode::data_quality_access_changed);
        }
        if (!stored.empty()) _database.requireCurrentActorLibraryAccess(stored);
    }
    return *scan;
}

Json DataQualityModule::scanAnswer(sqlite::Connection& db, const sqlite::Row& scan) const {
    Json counts = Json::object();
    for (const auto& row : db.query(
             "SELECT category, total, confirmed, candidates FROM data_quality_scan_counts WHERE scan_id = ?",
             {scanText(scan, "id")})) {
        counts[scanText(row, "category")] = row;
    }
    Json summary = Json::array();
    for (const auto category : kQualityCategories) {
        const std::string key(category);
        const Json row = counts.contains(key) ? counts[key] : Json::object();
        summary.push_back({{"category", key},
                           {"total", scanInteger(row, "total")},
                           {"confirmed", scanInteger(row, "confirmed")},
                           {"candidates", scanInteger(row, "candidates")}});
    }
    Json answer = Json::object();
    answer["id"] = scan["id"];
    answer["status"] = scan["status"];
    answer["phase"] = scan["phase"];
    answer["processed"] = scanInteger(scan, "processed");
    answer["total"] = scanInteger(scan, "total");
    answer["scope"] = qualityDecodeObject(scan["scope_json"]);
    answer["summary"] = std::move(summary);
    answer["started_at"] = scan["created_at"];
    answer["updated_at"] = scan["updated_at"];
    answer["completed_at"] = scan["completed_at"];
    answer["error_code"] = scan["error_code"];
    return {{"scan", std::move(answer)}};
}

Json DataQualityModule::withScan(const std::string& tenantId, const std::string& scanId, const Json& access) {
    return _database.withConnection([&](sqlite::Connection& db) {
        return scanAnswer(db, requireScan(db, tenantId, scanId, access));
    });
}

Json DataQualityModule::startDataQualityScan(const std::string& tenantId, const Json& access) {
    ensureTables();
    const std::string actor = actorId();
    if (actor.empty()) throw refusalError(RefusalCode::data_quality_sign_in_required);
    Json scope = Json::object();
    for (const char* key : {"memberLibraryIds", "collectionLibraryIds"}) {
        const auto ids = qualityUniqueSorted(qualityAccessList(access, key));
        if (!ids.empty()) {
            _database.requireCurrentActorLibraryAccess(ids);
            sqlite::Params params{tenantId};
            for (const auto& id : ids) params.emplace_back(id);
            const auto found = _database.withConnection([&](sqlite::Connection& db) {
                return db.queryValue("SELECT COUNT(*) FROM libraries WHERE tenant_id = ? AND id IN (" +
                                         placeholders(ids.size()) + ")",
                                     params);
            });
            const auto count = found ? std::get<std::int64_t>(found->storage()) : 0;
            if (count < static_cast<std::int64_t>(ids.size())) {
                throw refusalError(RefusalCode::data_quality_scope_unavailable);
            }
        }
        scope[key] = ids;
    }
    if (scope["memberLibraryIds"].empty() && scope["collectionLibraryIds"].empty()) {
        throw refusalError(RefusalCode::data_quality_view_access_required);
    }

    // The page never shows an earlier scan again: this actor's earlier scans go first, a few
    // thousand rows per transaction. Those commits do not wait for the disk, and the log is
    // copied into the database file while the removal goes on, without the store's lock: a power
    // loss midway leaves part of an earlier scan, which the next start removes; the removal's end
    // makes them all durable.
    const auto earlier = _database.withConnection([&](sqlite::Connection& db) {
        return db.query("SELECT id FROM data_quality_scans WHERE tenant_id = ? AND actor_id = ?", {tenantId, actor});
    });
    if (!earlier.empty()) {
        sqlite::UnflushedRun removal(_database);
        for (const auto& row : earlier) {
            data_quality::removeQualityScan(
                [&](const std::function<void(sqlite::Connection&)>& step) { removal.transaction(step); },
                scanText(row, "id"), kRemovalRowsPerTransaction);
        }
        removal.finish();
    }

    const std::string id = SecurityService::generateUuidV7();
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        long long total = 0;
        total += data_quality::qualitySourceCount(db, tenantId, qualityAccessList(scope, "memberLibraryIds"), "members");
        total += data_quality::qualitySourceCount(db, tenantId, qualityAccessList(scope, "collectionLibraryIds"), "catalog");
        total += data_quality::qualitySourceCount(db, tenantId, qualityAccessList(scope, "collectionLibraryIds"), "copies");
        const std::string stamp = now();
        db.execute(
            "INSERT INTO data_quality_scans (id, tenant_id, actor_id, scope_json, total, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {id, tenantId, actor, scope.dump(), total, stamp, stamp});
        answer = scanAnswer(db, requireScan(db, tenantId, id, access));
    });
    _database.markAsDirty();
    return answer;
}

Json DataQualityModule::processDataQualityScan(const std::string& tenantId, const std::string& scanId,
                                               const Json& access) {
    ensureTables();
    _database.withConnection([&](sqlite::Connection& db) { requireScan(db, tenantId, scanId, access); });
    try {
        _database.executeTransaction([&](sqlite::Connection& db) {
            const auto scan = requireScan(db, tenantId, scanId, access);
            if (scanText(scan, "status") != "running") return;
            sqlite::StatementCacheScope cache(db);
            const std::string phase = scanText(scan, "phase");
            const Json scope = qualityDecodeObject(scan["scope_json"]);
            const auto rows = data_quality::qualitySourceBatch(db, tenantId, qualityAccessList(scope, qualityScopeKeyOf(phase)),
                                                               phase, scanText(scan, "cursor"));
            std::vector<Json> specs;
            for (const auto& row : rows) {
                for (auto& spec : qualityFindingSpecs(phase, row)) specs.push_back(std::move(spec));
            }
            data_quality::stageQualitySpecs(db, scanId, specs);
            sqlite::Value cursor = scan["cursor"].is_null() ? sqlite::Value() : sqlite::Value(scanText(scan, "cursor"));
            if (!rows.empty()) cursor = scanText(rows.back(), "id");
            std::string nextPhaseName = phase;
            if (static_cast<int>(rows.size()) < kQualityBatchSize) {
                nextPhaseName = qualityNextPhase(phase);
                cursor = sqlite::Value();
            }
            const long long processed = scanInteger(scan, "processed") + static_cast<long long>(rows.size());
            const long long total = std::max(scanInteger(scan, "total"), processed);
            const bool completed = nextPhaseName == "completed";
            const std::string stamp = now();
            db.execute(
                "UPDATE data_quality_scans SET phase = ?, cursor = ?, processed = ?, total = ?, status = ?, "
                "completed_at = ?, updated_at = ? WHERE id = ?",
                {nextPhaseName, cursor, processed, total, completed ? "completed" : "running",
                 completed ? sqlite::Value(stamp) : sqlite::Value(), stamp, scanId});
        });
        _database.markAsDirty();
    } catch (const std::exception& error) {
        SupportLogger::error("DataQualityModule", "process", qualityDiagnosticCause(error));
        _database.executeTransaction([&](sqlite::Connection& db) {
            db.execute(
                "UPDATE data_quality_scans SET status = 'failed', error_code = 'scan_failed', updated_at = ? "
                "WHERE id = ? AND status = 'running'",
                {now(), scanId});
        });
    }
    return withScan(tenantId, scanId, access);
}

Json DataQualityModule::cancelDataQualityScan(const std::string& tenantId, const std::string& scanId,
                                              const Json& access) {
    ensureTables();
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        requireScan(db, tenantId, scanId, access);
        const std::string stamp = now();
        db.execute(
            "UPDATE data_quality_scans SET status = 'cancelled', completed_at = ?, updated_at = ? "
            "WHERE id = ? AND status = 'running'",
            {stamp, stamp, scanId});
        answer = scanAnswer(db, requireScan(db, tenantId, scanId, access));
    });
    _database.markAsDirty();
    return answer;
}

Json DataQualityModule::getDataQualityScan(const std::string& tenantId, const std::string& scanId, const Json& access) {
    ensureTables();
    return withScan(tenantId, scanId, access);
}

Json DataQualityModule::entityPage(sqlite::Connection& db, long long findingId, const Json& access, long long page,
                                   int size) const {
    const auto memberEdit = qualityAccessList(access, "memberEditLibraryIds");
    const auto catalogEdit = qualityAccessList(access, "catalogEditLibraryIds");
    Json items = Json::array();
    for (const auto& row : db.query(
             "SELECT entity_json FROM data_quality_entries WHERE finding_id = ? ORDER BY id LIMIT ? OFFSET ?",
             {findingId, size, (page - 1) * size})) {
        Json entity = qualityDecodeObject(row["entity_json"]);
        const std::string type = scanText(entity, "type");
        const std::string library = scanText(entity, "libraryId");
        Json actions = Json::array({"review"});
        if ((type == "member" && qualityContains(memberEdit, library)) || (type == "catalog" && qualityContains(catalogEdit, library))) {
            actions.push_back("edit");
        }
        entity["allowedActions"] = std::move(actions);
        items.push_back(std::move(entity));
    }
    const auto total = db.queryValue("SELECT record_count FROM data_quality_findings WHERE id = ?", {findingId});
    return {{"items", std::move(items)},
            {"total", total ? std::get<std::int64_t>(total->storage()) : 0},
            {"page", page},
            {"perPage", size}};
}

Json DataQualityModule::getDataQualityFindings(const std::string& tenantId, const std::string& scanId,
                                               const Json& access, const std::optional<std::string>& category,
                                               long long page) {
    ensureTables();
    return _database.withConnection([&](sqlite::Connection& db) {
        requireScan(db, tenantId, scanId, access);
        if (category && !isQualityCategory(*category)) throw std::invalid_argument(kQualityUnknownCategory);
        const long long bounded = qualityBoundedPage(page);
        std::string countSql = "SELECT COALESCE(SUM(total), 0) FROM data_quality_scan_counts WHERE scan_id = ?";
        if (category) countSql += " AND category = ?";
        const auto total = db.queryValue(countSql, category ? sqlite::Params{scanId, *category} : sqlite::Params{scanId});
        // The visible findings are kept by category: all checks merge the categories' runs, each
        // in finding order, so that the page reads its rows and those it skips, never a sort.
        std::vector<std::string> categories;
        if (category) categories.push_back(*category);
        else categories.assign(kQualityCategories.begin(), kQualityCategories.end());
        std::string listed;
        sqlite::Params params;
        for (const auto& one : categories) {
            listed += std::string(listed.empty() ? "" : " UNION ALL ") +
                      "SELECT finding_id FROM data_quality_visible_findings WHERE scan_id = ? AND category = ?";
            params.emplace_back(scanId);
            params.emplace_back(one);
        }
        params.emplace_back(kQualityPageSize);
        params.emplace_back((bounded - 1) * kQualityPageSize);
        Json items = Json::array();
        for (const auto& row : db.query(
                 "SELECT f.id, f.category, f.rule, f.confidence, f.severity, f.record_count, f.evidence_json FROM (" +
                     listed + " ORDER BY finding_id LIMIT ? OFFSET ?) v JOIN data_quality_findings f ON f.id = "
                              "v.finding_id ORDER BY v.finding_id",
                 params)) {
            const long long findingId = scanInteger(row, "id");
            Json item = Json::object();
            item["id"] = std::to_string(findingId);
            item["category"] = row["category"];
            item["rule"] = row["rule"];
            item["confidence"] = row["confidence"];
            item["severity"] = row["severity"];
            item["count"] = scanInteger(row, "record_count");
            item["evidence"] = qualityDecodeObject(row["evidence_json"]);
            item["entities"] = entityPage(db, findingId, access, 1, kQualityPreviewSize)["items"];
            items.push_back(std::move(item));
        }
        return Json{{"items", std::move(items)},
                    {"total", total ? std::get<std::int64_t>(total->storage()) : 0},
                    {"page", bounded},
                    {"perPage", kQualityPageSize}};
    });
}

Json DataQualityModule::getDataQualityFindingEntities(const std::string& tenantId, const std::string& scanId,
                                                      const std::string& findingId, const Json& access,
                                                      long long page) {
    ensureTables();
    return _database.withConnection([&](sqlite::Connection& db) {
        requireScan(db, tenantId, scanId, access);
        long long id = 0;
        try {
            size_t used = 0;
            id = std::stoll(findingId, &used);
            if (used != findingId.size()) throw refusalError(RefusalCode::data_quality_finding_unavailable);
        } catch (const std::logic_error&) {
            throw refusalError(RefusalCode::data_quality_finding_unavailable);
        }
        const auto listed = db.queryOne(
            "SELECT 1 FROM data_quality_findings f JOIN data_quality_visible_findings v ON v.scan_id = ? AND "
            "v.category = f.category AND v.finding_id = f.id WHERE f.id = ?",
            {scanId, id});
        if (!listed) throw refusalError(RefusalCode::data_quality_finding_unavailable);
        return entityPage(db, id, access, qualityBoundedPage(page), kQualityPageSize);
    });
}

}  // namespace shelvora
