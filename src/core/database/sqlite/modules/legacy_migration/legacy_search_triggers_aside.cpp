#include "core/database/sqlite/modules/legacy_migration/legacy_search_triggers_aside.h"

#include <array>
#include <limits>
#include <variant>

#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"

namespace shelvora::legacy_store {

namespace {

struct NotingTrigger {
    std::string_view table;
    std::string_view name;
    // The deferral's marker table, and whose trigger it is (the records' text or the holdings').
    std::string_view deferral;
    bool recordText;
    // Notes every row past the rowid bound to it as the trigger notes one; sorted, so the list's
    // key takes its entries in order.
    std::string_view note;
};

constexpr std::array<NotingTrigger, 5> kNotingTriggers = {{
    {"catalogs", "catalog_search_text_record_insert", "catalog_search_deferral", true,
     "INSERT OR IGNORE INTO catalog_search_pending (catalog_id) SELECT id FROM catalogs WHERE rowid > ? AND id IS NOT "
     "NULL ORDER BY id"},
    {"catalogs", "holding_search_text_record_insert", "holding_search_deferral", false,
     "INSERT OR IGNORE INTO holding_search_pending (library_catalog_id) SELECT lc.id FROM library_catalogs lc WHERE "
     "lc.catalog_id IN (SELECT id FROM catalogs WHERE rowid > ?) ORDER BY lc.id"},
    {"catalog_contributors", "catalog_search_text_author_insert", "catalog_search_deferral", true,
     "INSERT OR IGNORE INTO catalog_search_pending (catalog_id) SELECT catalog_id FROM catalog_contributors WHERE "
     "rowid > ? AND catalog_id IS NOT NULL ORDER BY catalog_id"},
    {"catalog_contributors", "holding_search_text_author_insert", "holding_search_deferral", false,
     "INSERT OR IGNORE INTO holding_search_pending (library_catalog_id) SELECT lc.id FROM library_catalogs lc WHERE "
     "lc.catalog_id IN (SELECT catalog_id FROM catalog_contributors WHERE rowid > ?) ORDER BY lc.id"},
    {"copy_identifiers", "holding_search_text_identifier_insert", "holding_search_deferral", false,
     "INSERT OR IGNORE INTO holding_search_pending (library_catalog_id) SELECT lc.id FROM library_catalogs lc WHERE "
     "lc.id IN (SELECT library_catalog_id FROM copy_identifiers WHERE rowid > ?) ORDER BY lc.id"},
}};

std::optional<std::string> storedTriggerSql(sqlite::Connection& db, std::string_view name) {
    const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {std::string(name)});
    const auto* text = sql ? std::get_if<std::string>(&sql->storage()) : nullptr;
    if (text == nullptr) return std::nullopt;
    return *text;
}

}  // namespace

SearchTextTriggersAside::SearchTextTriggersAside(sqlite::Connection& db, std::string_view table) : _db(db) {
    bool listed = false;
    for (const auto& trigger : kNotingTriggers) listed = listed || trigger.table == table;
    if (!listed || !db.inTransaction()) return;
    // New rows are told by their rowids only while the engine gives each the next one up.
    const auto last = db.queryValue("SELECT max(rowid) FROM " + sqlite::quoteIdentifier(std::string(table)));
    const auto* rowid = last ? std::get_if<std::int64_t>(&last->storage()) : nullptr;
    _lastRowid = rowid != nullptr ? *rowid : 0;
    if (_lastRowid > std::numeric_limits<std::int64_t>::max() / 2) return;
    std::size_t triggers = 0;
    for (const auto& trigger : kNotingTriggers) {
        if (trigger.table != table) continue;
        ++triggers;
        const auto stored = storedTriggerSql(db, trigger.name);
        const std::string current = trigger.recordText ? collection::catalogSearchTriggerSql(trigger.name)
                                                       : collection::holdingSearchTriggerSql(trigger.name);
        if (!stored || *stored != current) continue;
        const std::string deferral(trigger.deferral);
        if (!db.tableExists(deferral) || !db.queryValue("SELECT 1 FROM " + deferral + " LIMIT 1")) continue;
        db.execute("DROP TRIGGER " + sqlite::quoteIdentifier(std::string(trigger.name)));
        _aside.push_back({std::string(trigger.name), *stored, trigger.note});
    }
    _every = _aside.size() == triggers;
}

SearchTextTriggersAside::~SearchTextTriggersAside() {
    if (_aside.empty() || !_db.inTransaction()) return;
    try {
        restore();
    } catch (...) {
        // The caller is already failing; its rollback brings the triggers back.
    }
}

void SearchTextTriggersAside::restore() {
    while (!_aside.empty()) {
        const Aside aside = _aside.front();
        _db.execute(std::string(aside.note), {_lastRowid});
        _db.execute(aside.sql);
        _aside.erase(_aside.begin());
    }
}

}  // namespace shelvora::legacy_store
