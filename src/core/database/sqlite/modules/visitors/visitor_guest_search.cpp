#include "core/database/sqlite/modules/visitors/visitor_guest_search.h"

#include <array>

#include "core/database/sqlite/modules/members/member_field_search.h"
#include "core/utils/text.h"

namespace shelvora::visitors {
namespace {

constexpr std::array<std::string_view, 2> kGuestSearchTables = {"visitor_guest_search", "visitor_guest_search_fts"};
constexpr std::array<std::string_view, 6> kGuestSearchTriggers = {
    "visitor_guest_search_fts_insert", "visitor_guest_search_fts_delete", "visitor_guest_search_fts_update",
    "visitor_visits_guest_search_insert", "visitor_visits_guest_search_update", "visitor_visits_guest_search_delete"};

// The guest text of the visit NEW, written when it has any.
constexpr const char* kGuestSearchRowOfNew =
    "INSERT INTO visitor_guest_search (visit_id, name, phone) SELECT NEW.id, COALESCE(NEW.guest_name, ''), "
    "COALESCE(NEW.guest_phone, '') WHERE NEW.id IS NOT NULL AND (COALESCE(NEW.guest_name, '') <> '' OR "
    "COALESCE(NEW.guest_phone, '') <> '');";

}  // namespace

bool visitorGuestSearchReady(sqlite::Connection& db) {
    return db.schemaObjectsExist("table", kGuestSearchTables) && db.schemaObjectsExist("trigger", kGuestSearchTriggers);
}

void ensureVisitorGuestSearch(sqlite::Connection& db) {
    if (!db.tableExists("visitor_visits") || visitorGuestSearchReady(db)) return;
    db.execute(
        "CREATE TABLE IF NOT EXISTS visitor_guest_search (id INTEGER PRIMARY KEY, visit_id TEXT NOT NULL UNIQUE, "
        "name TEXT NOT NULL, phone TEXT NOT NULL)");
    db.execute(
        "CREATE VIRTUAL TABLE IF NOT EXISTS visitor_guest_search_fts USING fts5(name, phone, "
        "content='visitor_guest_search', content_rowid='id', tokenize='trigram case_sensitive 0')");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS visitor_guest_search_fts_insert AFTER INSERT ON visitor_guest_search BEGIN "
        "INSERT INTO visitor_guest_search_fts (rowid, name, phone) VALUES (NEW.id, NEW.name, NEW.phone); END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS visitor_guest_search_fts_delete AFTER DELETE ON visitor_guest_search BEGIN "
        "INSERT INTO visitor_guest_search_fts (visitor_guest_search_fts, rowid, name, phone) VALUES ('delete', "
        "OLD.id, OLD.name, OLD.phone); END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS visitor_guest_search_fts_update AFTER UPDATE ON visitor_guest_search BEGIN "
        "INSERT INTO visitor_guest_search_fts (visitor_guest_search_fts, rowid, name, phone) VALUES ('delete', "
        "OLD.id, OLD.name, OLD.phone); INSERT INTO visitor_guest_search_fts (rowid, name, phone) VALUES (NEW.id, "
        "NEW.name, NEW.phone); END");
    // A visit replaced in place (INSERT OR REPLACE) fires no delete trigger: the insert clears the
    // visit's old text first.
    db.execute(std::string("CREATE TRIGGER IF NOT EXISTS visitor_visits_guest_search_insert AFTER INSERT ON "
                           "visitor_visits BEGIN DELETE FROM visitor_guest_search WHERE visit_id = NEW.id; ") +
               kGuestSearchRowOfNew + " END");
    db.execute(std::string("CREATE TRIGGER IF NOT EXISTS visitor_visits_guest_search_update AFTER UPDATE OF id, "
                           "guest_name, guest_phone ON visitor_visits BEGIN DELETE FROM visitor_guest_search WHERE "
                           "visit_id = OLD.id; ") +
               kGuestSearchRowOfNew + " END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS visitor_visits_guest_search_delete AFTER DELETE ON visitor_visits BEGIN DELETE "
        "FROM visitor_guest_search WHERE visit_id = OLD.id; END");
    db.execute("DELETE FROM visitor_guest_search");
    db.execute(
        "INSERT INTO visitor_guest_search (visit_id, name, phone) SELECT id, COALESCE(guest_name, ''), "
        "COALESCE(guest_phone, '') FROM visitor_visits WHERE id IS NOT NULL AND (COALESCE(guest_name, '') <> '' "
        "OR COALESCE(guest_phone, '') <> '') ORDER BY rowid");
}

std::optional<std::string> visitorGuestSearchQuery(std::string_view search) {
    return members::trigramPhraseQuery(toLowerAscii(std::string(search)));
}

}  // namespace shelvora::visitors
