#include "core/database/sqlite/modules/members/member_field_search.h"

#include <array>

#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/members/member_text_indexes.h"
#include "core/utils/text_shape.h"

namespace shelvora::members {
namespace {

constexpr std::array<std::string_view, 2> kFieldSearchTables = {"member_field_search", "member_field_search_fts"};
constexpr std::array<std::string_view, 9> kFieldSearchTriggers = {
    "member_field_search_fts_insert", "member_field_search_fts_delete", "member_field_search_fts_update",
    "members_field_search_insert",    "members_field_search_update",    "members_field_search_delete",
    "member_values_field_search_insert", "member_values_field_search_update",
    "member_values_field_search_delete"};

// A member's own texts; the phone's three forms share a row, one a line (a needle never holds a
// line break, so no match spans two forms that one of them lacks).
std::string memberOwnTexts(const char* row) {
    const std::string r(row);
    return "SELECT " + r + ".id AS member_id, " + r + ".id AS owner, 'full_name' AS field, COALESCE(" + r +
           ".full_name, '') AS text WHERE " + r + ".id IS NOT NULL UNION ALL SELECT " + r + ".id, " + r +
           ".id, 'email', COALESCE(" + r + ".email, '') WHERE " + r + ".id IS NOT NULL UNION ALL SELECT " + r +
           ".id, " + r + ".id, 'phone', COALESCE(" + r + ".phone, '') || char(10) || COALESCE(" + r +
           ".phone_identity, '') || char(10) || COALESCE(" + r + ".dialing_code, '') WHERE " + r +
           ".id IS NOT NULL";
}

// Keys whose field values no search reads from the index: the member's own columns (searched in
// their own rows) and the columns searched some other way. Their values get no rows, which every
// member's write would otherwise add to the index for nothing.
constexpr std::array<std::string_view, 10> kKeysNotSearchedAsValues = {
    "full_name", "email", "phone", "library_card_number", "status", "membership_expiry_date", "created_at",
    "member_type", "membership_plan", "libraries"};

// " AND <column> <> 'full_name' AND ...": tested for every field value written.
std::string searchedValueKey(const std::string& column) { return " AND " + fieldKeyNoneOf(column, kKeysNotSearchedAsValues); }

std::string valueText(const char* row) {
    const std::string r(row);
    return "SELECT " + r + ".member_id AS member_id, " + r + ".id AS owner, '.' || " + r + ".field_key AS field, "
           "COALESCE(" + r + ".display_value, '') || char(10) || COALESCE(" + r + ".unique_value, '') AS text WHERE " + r +
           ".id IS NOT NULL AND " + r + ".member_id IS NOT NULL AND " + r + ".field_key IS NOT NULL" +
           searchedValueKey(r + ".field_key");
}


constexpr const char* kInsertTexts = "INSERT INTO member_field_search (member_id, owner, field, text) ";
// Rows without any text are left out.
constexpr const char* kTextsPresent = " WHERE REPLACE(text, char(10), '') <> ''";
constexpr std::array<std::string_view, 3> kOwnFields = {"full_name", "email", "phone"};
const std::string& ownRows() {
    static const std::string rows = fieldKeyOneOf("field", kOwnFields);
    return rows;
}
constexpr const char* kValueRows = "substr(field, 1, 1) = '.'";

std::string ownTextsOf(const char* row) {
    return std::string(kInsertTexts) + "SELECT * FROM (" + memberOwnTexts(row) + ")" + kTextsPresent + ";";
}

std::string valueTextOf(const char* row) {
    return std::string(kInsertTexts) + "SELECT * FROM (" + valueText(row) + ")" + kTextsPresent + ";";
}

// The member's own texts, cleared and written again as the member is.
void createOwnTextTriggers(sqlite::Connection& db) {
    // A row replaced in place (INSERT OR REPLACE) fires no delete trigger: each insert clears the
    // row's old texts first.
    db.execute("CREATE TRIGGER IF NOT EXISTS members_field_search_insert AFTER INSERT ON members BEGIN DELETE FROM "
               "member_field_search WHERE owner = NEW.id AND " + ownRows() + "; " + ownTextsOf("NEW") +
               " END");
    db.execute("CREATE TRIGGER IF NOT EXISTS members_field_search_update AFTER UPDATE OF id, full_name, email, phone, "
               "phone_identity, dialing_code ON members BEGIN DELETE FROM member_field_search WHERE owner = OLD.id "
               "AND " + ownRows() + "; " + ownTextsOf("NEW") + " END");
    db.execute("CREATE TRIGGER IF NOT EXISTS members_field_search_delete AFTER DELETE ON members BEGIN DELETE FROM "
               "member_field_search WHERE owner = OLD.id AND " + ownRows() + "; END");
}

void createValueSearchTriggers(sqlite::Connection& db) {
    db.execute("CREATE TRIGGER IF NOT EXISTS member_values_field_search_insert AFTER INSERT ON member_field_values "
               "BEGIN DELETE FROM member_field_search WHERE owner = NEW.id AND " + std::string(kValueRows) + "; " +
               valueTextOf("NEW") + " END");
    db.execute("CREATE TRIGGER IF NOT EXISTS member_values_field_search_update AFTER UPDATE OF id, member_id, "
               "field_key, display_value, unique_value ON member_field_values BEGIN DELETE FROM member_field_search "
               "WHERE owner = OLD.id AND " + std::string(kValueRows) + "; " + valueTextOf("NEW") + " END");
}

}  // namespace

bool memberFieldSearchReady(sqlite::Connection& db) {
    return db.schemaObjectsExist("table", kFieldSearchTables) && db.schemaObjectsExist("trigger", kFieldSearchTriggers);
}

void ensureMemberFieldSearch(sqlite::Connection& db) {
    if (!db.tableExists("members") || !db.tableExists("member_field_values") || memberFieldSearchReady(db)) return;
    db.execute(
        "CREATE TABLE IF NOT EXISTS member_field_search (id INTEGER PRIMARY KEY, member_id TEXT NOT NULL, owner TEXT "
        "NOT NULL, field TEXT NOT NULL, text TEXT NOT NULL)");
    db.execute("CREATE UNIQUE INDEX IF NOT EXISTS idx_member_field_search_owner ON member_field_search (owner, field)");
    db.execute("CREATE VIRTUAL TABLE IF NOT EXISTS " + std::string(kMemberFieldSearchFtsDefinition));
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS member_field_search_fts_insert AFTER INSERT ON member_field_search BEGIN INSERT "
        "INTO member_field_search_fts (rowid, text) VALUES (NEW.id, NEW.text); END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS member_field_search_fts_delete AFTER DELETE ON member_field_search BEGIN INSERT "
        "INTO member_field_search_fts (member_field_search_fts, rowid, text) VALUES ('delete', OLD.id, OLD.text); END");
    db.execute(
        "CREATE TRIGGER IF NOT EXISTS member_field_search_fts_update AFTER UPDATE ON member_field_search BEGIN INSERT "
        "INTO member_field_search_fts (member_field_search_fts, rowid, text) VALUES ('delete', OLD.id, OLD.text); "
        "INSERT INTO member_field_search_fts (rowid, text) VALUES (NEW.id, NEW.text); END");
    createOwnTextTriggers(db);
    createValueSearchTriggers(db);
    db.execute("CREATE TRIGGER IF NOT EXISTS member_values_field_search_delete AFTER DELETE ON member_field_values "
               "BEGIN DELETE FROM member_field_search WHERE owner = OLD.id AND " + std::string(kValueRows) + "; END");
    db.execute("DELETE FROM member_field_search");
    db.execute(std::string(kInsertTexts) + "SELECT * FROM (SELECT m.id, m.id, f.field, CASE f.field WHEN 'full_name' "
               "THEN COALESCE(m.full_name, '') WHEN 'email' THEN COALESCE(m.email, '') ELSE COALESCE(m.phone, '') || "
               "char(10) || COALESCE(m.phone_identity, '') || char(10) || COALESCE(m.dialing_code, '') END AS text "
               "FROM members m CROSS JOIN (SELECT 'full_name' AS field UNION ALL SELECT 'email' UNION ALL SELECT "
               "'phone') f WHERE m.id IS NOT NULL)" + kTextsPresent);
    db.execute(std::string(kInsertTexts) + "SELECT * FROM (SELECT member_id, id, '.' || field_key, "
               "COALESCE(display_value, '') || char(10) || COALESCE(unique_value, '') AS text FROM member_field_values "
               "WHERE id IS NOT NULL AND member_id IS NOT NULL AND field_key IS NOT NULL" + searchedValueKey("field_key") + ")" +
               kTextsPresent);
}

void refreshMemberValueSearchTriggers(sqlite::Connection& db) {
    if (!memberFieldSearchReady(db)) return;
    db.execute("DROP TRIGGER IF EXISTS member_values_field_search_insert");
    db.execute("DROP TRIGGER IF EXISTS member_values_field_search_update");
    createValueSearchTriggers(db);
}

void refreshMemberSearchTextTriggers(sqlite::Connection& db) {
    if (!memberFieldSearchReady(db)) return;
    for (const char* name : {"members_field_search_insert", "members_field_search_update", "members_field_search_delete"}) {
        db.execute(std::string("DROP TRIGGER IF EXISTS ") + name);
    }
    createOwnTextTriggers(db);
    refreshMemberValueSearchTriggers(db);
}

std::optional<std::string> memberFieldSearchKey(std::string_view field) {
    if (field == "full_name" || field == "email" || field == "phone") return std::string(field);
    for (const auto other : kKeysNotSearchedAsValues) {
        if (field == other) return std::nullopt;
    }
    if (!text_shape::isWordKey(field)) return std::nullopt;
    return "." + std::string(field);
}

std::optional<std::string> trigramPhraseQuery(std::string_view needle) {
    std::size_t characters = 0;
    for (const char c : needle) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    if (characters < 3) return std::nullopt;
    // One quoted phrase, quotes doubled: the text never becomes query syntax.
    std::string quoted = "\"";
    for (const char c : needle) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace shelvora::members
