#include "core/database/sqlite/modules/template_seed_marks.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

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

namespace {

std::string takenNameKey(std::string_view text) { return toLowerUnicode(trim(std::string(text))); }

bool holdsTakenName(const std::set<std::string>& taken, std::string_view text) {
    const std::string key = takenNameKey(text);
    return !key.empty() && taken.count(key) > 0;
}

void addTakenName(std::set<std::string>& taken, std::string_view text) {
    std::string key = takenNameKey(text);
    if (!key.empty()) taken.insert(std::move(key));
}

}  // namespace

void TakenNames::add(std::string_view key, std::string_view name, std::string_view code) {
    addTakenName(_keys, key);
    addTakenName(_names, name);
    addTakenName(_codes, code);
}

bool TakenNames::holds(std::string_view key, std::string_view name, std::string_view code) const {
    return holdsTakenName(_keys, key) || holdsTakenName(_names, name) || holdsTakenName(_codes, code);
}

}  // namespace shelvora::TemplateSeedMarks
