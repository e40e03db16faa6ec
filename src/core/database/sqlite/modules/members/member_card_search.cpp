#include "core/database/sqlite/modules/members/member_card_search.h"

#include <array>

#include "core/database/sqlite/modules/members/member_field_search.h"
#include "core/database/sqlite/modules/members/member_text_indexes.h"

namespace shelvora::members {
namespace {

constexpr std::array<std::string_view, 2> kCardSearchTables = {"member_card_search", "member_card_search_fts"};
constexpr std::array<std::string_view, 6> kCardSearchTriggers = {
    "member_card_search_fts_insert", "member_card_search_fts_delete", "member_card_search_fts_update",
    "members_card_search_insert",    "members_card_search_update",    "members_card_search_delete"};

}  // namespace

std::string memberCardSearchInsertTriggerSql() {
    // A member replaced in place (INSERT OR REPLACE) fires no delete trigger: the insert clears
    // the member's old text first.
    return "CREATE TRIGGER members_card_search_insert AFTER INSERT ON members BEGIN DELETE FROM member_card_search "
           "WHERE member_id = NEW.id; INSERT INTO member_card_search (member_id, card) SELECT NEW.id, "
           "NEW.library_card_number WHERE COALESCE(NEW.library_card_number, '') <> ''; END";
}

bool memberCardSearchReady(sqlite::Connection& db) {
    return db.schemaObjectsExist("table", kCardSearchTables) && db.schemaObjectsExist("trigger", kCardSearchTriggers);
}

void ensureMemberCardSearch(sqlite::Connection& db) {
    if (!db.tableExists("members") || memberCardSearchReady(db)) return;
    db.execute(
        "CREATE TABLE IF NOT EXISTS member_card_search (id INTEGER PRIMARY KEY, member_id TEXT NOT NULL UNIQUE, "
        "card TEXT NOT NULL)");
    db.execute("CREATE VIRTUAL TABLE IF NOT EXISTS " + std::string(kMemberCardSearchFtsDefinition));
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS member_card_search_fts_insert AFTER INSERT ON member_card_search BEGIN INSERT "
        "INTO member_card_search_fts (rowid, card) VALUES (NEW.id, NEW.card); END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS member_card_search_fts_delete AFTER DELETE ON member_card_search BEGIN INSERT "
        "INTO member_card_search_fts (member_card_search_fts, rowid, card) VALUES ('delete', OLD.id, OLD.card); END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS member_card_search_fts_update AFTER UPDATE ON member_card_search BEGIN INSERT "
        "INTO member_card_search_fts (member_card_search_fts, rowid, card) VALUES ('delete', OLD.id, OLD.card); "
        "INSERT INTO member_card_search_fts (rowid, card) VALUES (NEW.id, NEW.card); END");
    const std::string insertTrigger = memberCardSearchInsertTriggerSql();
    db.execute("CREATE TRIGGER IF NOT EXISTS " + insertTrigger.substr(std::string_view("CREATE TRIGGER ").size()));
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS members_card_search_update AFTER UPDATE OF id, library_card_number ON members "
        "BEGIN DELETE FROM member_card_search WHERE member_id = OLD.id; INSERT INTO member_card_search (member_id, "
        "card) SELECT NEW.id, NEW.library_card_number WHERE COALESCE(NEW.library_card_number, '') <> ''; END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS members_card_search_delete AFTER DELETE ON members BEGIN DELETE FROM "
        "member_card_search WHERE member_id = OLD.id; END");
    db.execute("DELETE FROM member_card_search");
    db.execute(
        "INSERT INTO member_card_search (member_id, card) SELECT id, library_card_number FROM members WHERE "
        "id IS NOT NULL AND COALESCE(library_card_number, '') <> ''");
}

std::optional<std::string> memberCardSearchQuery(std::string_view needle) { return trigramPhraseQuery(needle); }

}  // namespace shelvora::members
