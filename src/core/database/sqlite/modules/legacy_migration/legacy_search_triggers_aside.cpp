#include "core/database/sqlite/modules/legacy_migration/legacy_search_triggers_aside.h"

#include <array>
#include <limits>
#include <variant>

#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/members/member_card_search.h"

namespace shelvora::legacy_store {

namespace {

struct NotingTrigger {
    std::string_view table;
    std::string_view name;
    // The trigger's statement as this build makes it.
    std::string (*current)(std::string_view name);
    // The marker table of the deferral the trigger must see on to only note rows; empty for a
    // trigger that writes its row's text itself.
    std::string_view deferral;
    // Does for every row past the rowid bound to it what the trigger does for one, in order; a
    // sorted note lets the list's key take its entries in order.
    std::array<std::string_view, 2> statements;
};

std::string cardSearchTriggerSql(std::string_view name) {
    return name == "members_card_search_insert" ? members::memberCardSearchInsertTriggerSql() : std::string();
}

constexpr std::array<NotingTrigger, 6> kNotingTriggers = {{
    {"catalogs", "catalog_search_text_record_insert", &collection::catalogSearchTriggerSql, "catalog_search_deferral",
     {"INSERT OR IGNORE INTO catalog_search_pending (catalog_id) SELECT id FROM catalogs WHERE rowid > ? AND id IS "
      "NOT NULL ORDER BY id"}},
    {"catalogs", "holding_search_text_record_insert", &collection::holdingSearchTriggerSql, "holding_search_deferral",
     {"INSERT OR IGNORE INTO holding_search_pending (library_catalog_id) SELECT lc.id FROM library_catalogs lc WHERE "
      "lc.catalog_id IN (SELECT id FROM catalogs WHERE rowid > ?) ORDER BY lc.id"}},
    {"catalog_contributors", "catalog_search_text_author_insert", &collection::catalogSearchTriggerSql,
     "catalog_search_deferral",
     {"INSERT OR IGNORE INTO catalog_search_pending (catalog_id) SELECT catalog_id FROM catalog_contributors WHERE "
      "rowid > ? AND catalog_id IS NOT NULL ORDER BY catalog_id"}},
    {"catalog_contributors", "holding_search_text_author_insert", &collection::holdingSearchTriggerSql,
     "holding_search_deferral",
     {"INSERT OR IGNORE INTO holding_search_pending (library_catalog_id) SELECT lc.id FROM library_catalogs lc WHERE "
      "lc.catalog_id IN (SELECT catalog_id FROM catalog_contributors WHERE rowid > ?) ORDER BY lc.id"}},
    {"copy_identifiers", "holding_search_text_identifier_insert", &collection::holdingSearchTriggerSql,
     "holding_search_deferral",
     {"INSERT OR IGNORE INTO holding_search_pending (library_catalog_id) SELECT lc.id FROM library_catalogs lc WHERE "
      "lc.id IN (SELECT library_catalog_id FROM copy_identifiers WHERE rowid > ?) ORDER BY lc.id"}},
    // The cards' rows are written in the members' order, as one by one, so they take the same ids.
    {"members", "members_card_search_insert", &cardSearchTriggerSql, "",
     {"DELETE FROM member_card_search WHERE member_id IN (SELECT id FROM members WHERE rowid > ?)",
      "INSERT INTO member_card_search (member_id, card) SELECT id, library_card_number FROM members WHERE rowid > ? "
      "AND COALESCE(library_card_number, '') <> '' ORDER BY rowid"}},
}};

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
    std::vector<std::string_view> names;
    for (const auto& trigger : kNotingTriggers) {
        if (trigger.table != table) continue;
        ++triggers;
        const auto stored = sqlite::storedTriggerSql(db, trigger.name);
        if (!stored || *stored != trigger.current(trigger.name)) continue;
        const std::string deferral(trigger.deferral);
        if (!deferral.empty() &&
            (!db.tableExists(deferral) || !db.queryValue("SELECT 1 FROM " + deferral + " LIMIT 1"))) {
            continue;
        }
        names.push_back(trigger.name);
        _statements.push_back(trigger.statements);
    }
    _every = names.size() == triggers;
    if (!names.empty()) _triggers.emplace(db, names);
}

SearchTextTriggersAside::~SearchTextTriggersAside() {
    if (_statements.empty() || !_db.inTransaction()) return;
    try {
        restore();
    } catch (...) {
        // The caller is already failing; its rollback brings the triggers back.
    }
}

void SearchTextTriggersAside::restore() {
    for (const auto& statements : _statements) {
        for (const auto statement : statements) {
            if (!statement.empty()) _db.execute(std::string(statement), {_lastRowid});
        }
    }
    _statements.clear();
    if (_triggers) _triggers->restore();
    _triggers.reset();
}

}  // namespace shelvora::legacy_store
