#include "core/database/sqlite/modules/data_quality/quality_finding_keys.h"

#include "core/database/sqlite/migrations/data_quality_step.h"

namespace shelvora::data_quality {

void ensureQualityFindingKeys(sqlite::Connection& db) {
    if (!db.tableExists("data_quality_findings") ||
        !db.queryOne("SELECT 1 FROM pragma_table_info('data_quality_findings') WHERE name = 'key_hash'")) {
        return;
    }
    migrations::dataQualityStep(db);
    if (db.queryOne("SELECT 1 FROM pragma_index_list('data_quality_findings') WHERE origin = 'u'")) {
        db.execute(
            "INSERT INTO data_quality_finding_keys (scan_id, category, rule, key_hash, finding_id) SELECT scan_id, "
            "category, rule, key_hash, id FROM data_quality_findings ORDER BY scan_id, category, rule, key_hash");
    }
    const auto sequence = db.queryValue("SELECT seq FROM sqlite_sequence WHERE name = 'data_quality_findings'");
    const std::string columns =
        "id, scan_id, category, rule, confidence, severity, minimum_count, require_variants, record_count, "
        "has_variants, first_variant_hash, evidence_json";
    db.execute("DROP TABLE IF EXISTS temp.dq_findings_rebuild");
    db.execute("CREATE TEMP TABLE dq_findings_rebuild AS SELECT " + columns + " FROM main.data_quality_findings");
    db.execute("DROP TABLE main.data_quality_findings");
    migrations::dataQualityStep(db);
    db.execute("INSERT INTO main.data_quality_findings (" + columns + ") SELECT " + columns +
               " FROM temp.dq_findings_rebuild ORDER BY id");
    db.execute("DROP TABLE temp.dq_findings_rebuild");
    if (sequence && !sequence->isNull()) {
        db.execute("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = 'data_quality_findings'", {*sequence});
        if (db.changes() == 0) {
            db.execute("INSERT INTO sqlite_sequence (name, seq) VALUES ('data_quality_findings', ?)", {*sequence});
        }
    }
}

}  // namespace shelvora::data_quality
