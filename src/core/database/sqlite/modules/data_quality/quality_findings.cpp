#include "core/database/sqlite/modules/data_quality/quality_findings.h"

namespace shelvora::data_quality {
namespace {

using Json = nlohmann::ordered_json;

std::string stageText(const Json& spec, const char* key) {
    const auto it = spec.find(key);
    return it != spec.end() && it->is_string() ? it->get<std::string>() : std::string();
}

long long stageInteger(const sqlite::Row& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

bool stageVisible(long long records, long long minimum, bool requireVariants, bool hasVariants) {
    return records >= minimum && (!requireVariants || hasVariants);
}

}  // namespace

void ensureQualityReviewTables(sqlite::Connection& db) {
    db.execute(
        "CREATE TABLE IF NOT EXISTS data_quality_scan_counts ("
        "scan_id TEXT NOT NULL, category TEXT NOT NULL, "
        "total INTEGER NOT NULL DEFAULT 0, confirmed INTEGER NOT NULL DEFAULT 0, candidates INTEGER NOT NULL DEFAULT 0, "
        "PRIMARY KEY(scan_id, category)) WITHOUT ROWID");
    db.execute(
        "CREATE TABLE IF NOT EXISTS data_quality_visible_findings ("
        "scan_id TEXT NOT NULL, category TEXT NOT NULL, finding_id INTEGER NOT NULL, "
        "PRIMARY KEY(scan_id, category, finding_id)) WITHOUT ROWID");
    db.execute("CREATE INDEX IF NOT EXISTS dq_visible_scan_page ON data_quality_visible_findings(scan_id, finding_id)");
    // The sources walk a library's rows in id order after a cursor.
    if (db.tableExists("copies")) {
        db.execute("CREATE INDEX IF NOT EXISTS dq_copies_scan ON copies(tenant_id, library_id, id)");
    }
    if (db.tableExists("library_catalogs")) {
        db.execute("CREATE INDEX IF NOT EXISTS dq_library_catalogs_scan ON library_catalogs(tenant_id, library_id, id)");
    }
}

void stageQualitySpec(sqlite::Connection& db, const std::string& scanId, const Json& spec) {
    const std::string category = stageText(spec, "category");
    const std::string rule = stageText(spec, "rule");
    const std::string keyHash = stageText(spec, "key_hash");
    const std::string variantHash = stageText(spec, "first_variant_hash");
    const bool requireVariants = spec.value("require_variants", false);
    db.execute(
        "INSERT OR IGNORE INTO data_quality_findings (scan_id, category, rule, key_hash, confidence, severity, "
        "minimum_count, require_variants, first_variant_hash, evidence_json) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {scanId, category, rule, keyHash, stageText(spec, "confidence"), stageText(spec, "severity"),
         spec.value("minimum_count", 1), requireVariants, variantHash, stageText(spec, "evidence_json")});
    const auto finding = db.queryOne(
        "SELECT id, confidence, minimum_count, require_variants, record_count, has_variants, first_variant_hash "
        "FROM data_quality_findings WHERE scan_id = ? AND category = ? AND rule = ? AND key_hash = ?",
        {scanId, category, rule, keyHash});
    if (!finding) return;
    const long long findingId = stageInteger(*finding, "id");
    const auto entity = spec.find("entity");
    db.execute("INSERT OR IGNORE INTO data_quality_entries (finding_id, entity_key, entity_json) VALUES (?, ?, ?)",
               {findingId, stageText(spec, "entity_key"),
                (entity != spec.end() ? *entity : Json::object()).dump(-1, ' ', false, Json::error_handler_t::replace)});
    // The record is already counted under this finding.
    if (db.changes() == 0) return;

    const long long records = stageInteger(*finding, "record_count");
    const long long minimum = stageInteger(*finding, "minimum_count");
    const bool storedRequireVariants = stageInteger(*finding, "require_variants") != 0;
    const bool hadVariants = stageInteger(*finding, "has_variants") != 0;
    const bool hasVariants = hadVariants || variantHash != (*finding)["first_variant_hash"].get<std::string>();
    db.execute("UPDATE data_quality_findings SET record_count = record_count + 1, has_variants = ? WHERE id = ?",
               {hasVariants, findingId});
    if (stageVisible(records, minimum, storedRequireVariants, hadVariants) ||
        !stageVisible(records + 1, minimum, storedRequireVariants, hasVariants)) {
        return;
    }
    const bool confirmed = (*finding)["confidence"] == "confirmed";
    db.execute("INSERT INTO data_quality_visible_findings (scan_id, category, finding_id) VALUES (?, ?, ?)",
               {scanId, category, findingId});
    db.execute(
        "INSERT INTO data_quality_scan_counts (scan_id, category, total, confirmed, candidates) VALUES (?, ?, 1, ?, ?) "
        "ON CONFLICT(scan_id, category) DO UPDATE SET total = total + 1, confirmed = confirmed + excluded.confirmed, "
        "candidates = candidates + excluded.candidates",
        {scanId, category, confirmed ? 1 : 0, confirmed ? 0 : 1});
}

bool removeQualityScanStep(sqlite::Connection& db, const std::string& scanId, int rowsPerTransaction) {
    sqlite::StatementCacheScope cache(db);
    long long budget = rowsPerTransaction;
    while (budget > 0) {
        const auto finding =
            db.queryValue("SELECT id FROM data_quality_findings WHERE scan_id = ? ORDER BY id LIMIT 1", {scanId});
        if (!finding) {
            db.execute("DELETE FROM data_quality_scan_counts WHERE scan_id = ?", {scanId});
            db.execute("DELETE FROM data_quality_scans WHERE id = ?", {scanId});
            return true;
        }
        const auto findingId = std::get<std::int64_t>(finding->storage());
        db.execute(
            "DELETE FROM data_quality_entries WHERE id IN "
            "(SELECT id FROM data_quality_entries WHERE finding_id = ? ORDER BY id LIMIT ?)",
            {findingId, budget});
        const int removed = db.changes();
        budget -= removed;
        if (budget <= 0) break;
        // Fewer entries than asked for: the finding has none left.
        db.execute("DELETE FROM data_quality_visible_findings WHERE scan_id = ? AND finding_id = ?",
                   {scanId, findingId});
        db.execute("DELETE FROM data_quality_findings WHERE id = ?", {findingId});
        budget -= 2;
    }
    return false;
}

}  // namespace shelvora::data_quality
