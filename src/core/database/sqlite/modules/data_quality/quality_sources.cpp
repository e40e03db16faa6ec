#include "core/database/sqlite/modules/data_quality/quality_sources.h"

#include "core/database/sqlite/modules/data_quality/quality_copy_tally.h"
#include "core/database/sqlite/modules/data_quality/quality_source_tally.h"

namespace shelvora::data_quality {
namespace {

// The member's smallest library within the scope; members are walked through their library links
// so that a library of a large organization reads only its own members.
std::string qualityMemberSql(size_t libraries, bool batch) {
    const std::string in = placeholders(libraries);
    if (!batch) {
        return "SELECT COUNT(*) FROM (SELECT DISTINCT ml.member_id FROM member_libraries ml "
               "JOIN members m ON m.id = ml.member_id AND m.tenant_id = ml.tenant_id "
               "WHERE ml.tenant_id = ? AND ml.library_id IN (" + in + "))";
    }
    return "SELECT m.id, m.full_name, m.email, m.phone_identity, m.library_card_number, s.library_id FROM ("
           "SELECT ml.member_id AS member_id, MIN(ml.library_id) AS library_id FROM member_libraries ml "
           "WHERE ml.tenant_id = ? AND ml.library_id IN (" + in + ") AND ml.member_id > ? "
           "GROUP BY ml.member_id ORDER BY ml.member_id LIMIT ?) s "
           // CROSS JOIN keeps the batch's hundred links outside: given the choice, the planner read
           // every member of the organization and looked each up among them.
           "CROSS JOIN members m ON m.id = s.member_id AND m.tenant_id = ? ORDER BY m.id";
}

std::string qualityCatalogSql(size_t libraries, bool batch) {
    const std::string in = placeholders(libraries);
    const std::string from =
        " FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id "
        "WHERE lc.tenant_id = ? AND lc.library_id IN (" + in + ") AND (lc.deleted_at IS NULL OR lc.deleted_at = '')";
    if (!batch) return "SELECT COUNT(*)" + from;
    return "SELECT lc.id, lc.library_id, lc.catalog_id, lc.material_type_key, lc.local_metadata_json, "
           "(SELECT tc.local_metadata_json FROM tenant_catalogs tc WHERE tc.id = lc.tenant_catalog_id "
           "AND tc.tenant_id = lc.tenant_id) AS tenant_metadata, "
           "c.primary_title, c.publisher_name, c.isbn_10, c.isbn_13, c.cover_url" +
           from + " AND lc.id > ? ORDER BY lc.id LIMIT ?";
}

std::string qualityCopySql(size_t libraries, bool batch) {
    const std::string in = placeholders(libraries);
    const std::string from =
        " FROM copies cp LEFT JOIN library_catalogs lc ON lc.id = cp.library_catalog_id "
        "LEFT JOIN catalogs c ON c.id = lc.catalog_id "
        "WHERE cp.tenant_id = ? AND cp.library_id IN (" + in + ") AND (cp.deleted_at IS NULL OR cp.deleted_at = '') "
        "AND (lc.id IS NULL OR lc.deleted_at IS NULL OR lc.deleted_at = '')";
    if (!batch) {
        // The library's live copies come from their tally (quality_copy_tally.h); counted here are
        // those of them whose record is deleted, found through the deleted records' index.
        return "SELECT COUNT(*) FROM library_catalogs lc JOIN copies cp ON cp.library_catalog_id = lc.id WHERE "
               "lc.deleted_at IS NOT NULL AND lc.deleted_at <> '' AND cp.tenant_id = ? AND cp.library_id IN (" + in +
               ") AND (cp.deleted_at IS NULL OR cp.deleted_at = '')";
    }
    return "SELECT cp.id, cp.tenant_id, cp.library_id, cp.accession_number, lc.id AS parent_id, "
           "lc.tenant_id AS parent_tenant, lc.library_id AS parent_library, c.id AS catalog_id" +
           from + " AND cp.id > ? ORDER BY cp.id LIMIT ?";
}

std::string qualitySourceSql(const std::string& phase, size_t libraries, bool batch) {
    if (phase == "members") return qualityMemberSql(libraries, batch);
    if (phase == "catalog") return qualityCatalogSql(libraries, batch);
    return qualityCopySql(libraries, batch);
}

sqlite::Params qualityScopeParams(const std::string& tenantId, const std::vector<std::string>& libraryIds) {
    sqlite::Params params{tenantId};
    for (const auto& id : libraryIds) params.emplace_back(id);
    return params;
}

}  // namespace

std::string placeholders(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

std::vector<sqlite::Row> qualitySourceBatch(sqlite::Connection& db, const std::string& tenantId,
                                            const std::vector<std::string>& libraryIds, const std::string& phase,
                                            const std::string& cursor) {
    if (libraryIds.empty()) return {};
    sqlite::Params params = qualityScopeParams(tenantId, libraryIds);
    params.emplace_back(cursor);
    params.emplace_back(kQualityBatchSize);
    if (phase == "members") params.emplace_back(tenantId);
    return db.query(qualitySourceSql(phase, libraryIds.size(), true), params);
}

long long qualitySourceCount(sqlite::Connection& db, const std::string& tenantId,
                             const std::vector<std::string>& libraryIds, const std::string& phase) {
    if (libraryIds.empty()) return 0;
    if (const auto tallied = qualityTalliedSources(db, tenantId, libraryIds, phase)) return *tallied;
    const auto value = db.queryValue(qualitySourceSql(phase, libraryIds.size(), false), qualityScopeParams(tenantId, libraryIds));
    const auto& storage = value ? value->storage() : sqlite::Value().storage();
    const long long counted = std::holds_alternative<std::int64_t>(storage) ? std::get<std::int64_t>(storage) : 0;
    if (phase == "members" || phase == "catalog") return counted;
    return qualityLiveCopies(db, tenantId, libraryIds) - counted;
}

}  // namespace shelvora::data_quality
