#include "core/database/sqlite/modules/data_quality/quality_entry_keys.h"

#include "core/database/sqlite/migrations/data_quality_step.h"

namespace shelvora::data_quality {

void ensureQualityEntryKeys(sqlite::Connection& db) {
    if (!db.tableExists("data_quality_entries") ||
        !db.queryOne("SELECT 1 FROM pragma_index_list('data_quality_entries') WHERE origin = 'u'")) {
        return;
    }
    // The earlier table steps aside with its indexes, so that the step makes the new one under
    // its own name; the records go across in key order, which writes the new table front to back.
    db.execute("DROP TABLE IF EXISTS main.dq_entries_earlier");
    db.execute("DROP INDEX IF EXISTS main.dq_entries_page");
    db.execute("ALTER TABLE main.data_quality_entries RENAME TO dq_entries_earlier");
    migrations::dataQualityStep(db);
    db.execute(
        "INSERT INTO main.data_quality_entries (id, finding_id, entity_key, entity_json) "
        "SELECT id, finding_id, entity_key, entity_json FROM main.dq_entries_earlier ORDER BY finding_id, entity_key");
    db.execute("DROP TABLE main.dq_entries_earlier");
    db.execute("DELETE FROM main.sqlite_sequence WHERE name IN ('data_quality_entries', 'dq_entries_earlier')");
}

}  // namespace shelvora::data_quality
