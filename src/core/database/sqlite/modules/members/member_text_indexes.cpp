#include "core/database/sqlite/modules/members/member_text_indexes.h"

#include <string>
#include <variant>

#include "core/database/sqlite/sqlite_text_index.h"

namespace shelvora::members {
namespace {

// Whether `table` exists and still keeps its token counts.
bool keepsTokenCounts(sqlite::Connection& db, std::string_view table) {
    const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(table)});
    if (!sql || !std::holds_alternative<std::string>(sql->storage())) return false;
    return std::get<std::string>(sql->storage()).find("columnsize=0") == std::string::npos;
}

// Merges the filled index into one segment. The fill runs with the index's usual settings, so
// its segments stand on several levels and the merged one goes above them all: the small segments
// later writes add merge among themselves for a long time before a merge takes it in. (One fill
// in a single large batch would leave one segment on the lowest level, which a dozen later
// member writes would merge again, rewriting the whole index.)
void mergeAboveLaterWrites(sqlite::Connection& db, const std::string& name) { sqlite::mergeTextIndexSegments(db, name); }

// An index over a content table of its own rows: made again from that table.
void rebuildOverContentTable(sqlite::Connection& db, std::string_view table, std::string_view definition) {
    if (!keepsTokenCounts(db, table)) return;
    const std::string name(table);
    db.execute("DROP TABLE " + name);
    db.execute("CREATE VIRTUAL TABLE " + std::string(definition));
    db.execute("INSERT INTO " + name + " (" + name + ") VALUES ('rebuild')");
    mergeAboveLaterWrites(db, name);
}

}  // namespace

void dropMemberSearchTokenCounts(sqlite::Connection& db) {
    rebuildOverContentTable(db, "member_card_search_fts", kMemberCardSearchFtsDefinition);
    rebuildOverContentTable(db, "member_field_search_fts", kMemberFieldSearchFtsDefinition);
    if (!keepsTokenCounts(db, "member_search_fts")) return;
    // This index holds its own text: copied row by row under the same row numbers into the new
    // shape, which then takes the old one's name.
    std::string definition(kMemberSearchFtsDefinition);
    definition.replace(0, std::string_view("member_search_fts").size(), "member_search_fts_reshaped");
    db.execute("DROP TABLE IF EXISTS member_search_fts_reshaped");
    db.execute("CREATE VIRTUAL TABLE " + definition);
    db.execute(
        "INSERT INTO member_search_fts_reshaped (rowid, member_id, tenant_id, content) SELECT rowid, member_id, "
        "tenant_id, content FROM member_search_fts ORDER BY rowid");
    db.execute("DROP TABLE member_search_fts");
    db.execute("ALTER TABLE member_search_fts_reshaped RENAME TO member_search_fts");
    mergeAboveLaterWrites(db, "member_search_fts");
}

}  // namespace shelvora::members
