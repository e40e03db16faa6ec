#include "core/database/sqlite/modules/template_seed_marks.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora::TemplateSeedMarks {

void ensureTable(sqlite::Connection& db) {
    db.execute(
        "CREATE TABLE IF NOT EXISTS template_seed_marks (tenant_id TEXT NOT NULL, catalogue TEXT NOT NULL, "
        "template_key TEXT NOT NULL, given_at TEXT NOT NULL, PRIMARY KEY (tenant_id, catalogue, template_key)) "
        "WITHOUT ROWID");
}

std::set<std::string> givenKeys(sqlite::Connection& db, std::string_view organization, std::string_view catalogue) {
    std::set<std::string> keys;
    for (const auto& row : db.query("SELECT template_key FROM template_seed_marks WHERE tenant_id = ? AND catalogue = ?",
                                    {std::string(organization), std::string(catalogue)})) {
        keys.insert(row.value("template_key", std::string()));
    }
    return keys;
}

void markGiven(sqlite::Connection& db, std::string_view organization, std::string_view catalogue,
               std::string_view templateKey) {
    db.execute(
        "INSERT OR IGNORE INTO template_seed_marks (tenant_id, catalogue, template_key, given_at) "
        "VALUES (?, ?, ?, ?)",
        {std::string(organization), std::string(catalogue), std::string(templateKey),
         formatUtcIsoTime(currentStoreClock().now())});
}

}  // namespace shelvora::TemplateSeedMarks
