#include "core/database/sqlite/modules/collection_items/held_field_search_repair.h"

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

namespace {

// JSON paths of a group of the record's metadata and of one of its fields. A key that would need
// escaping in a path, and a text that is no JSON, are tested before any path is read (CASE keeps
// that order): such a group is none of the record's, such a field counts as held otherwise.
constexpr const char* kGroupPath = "'$.\"' || held_group.key || '\"'";
constexpr const char* kFieldPath = "'$.\"' || held_group.key || '\".\"' || held_field.key || '\"'";

// The holdings whose data fields hold, in a group the record's metadata has too, a field the
// record holds with another value. A group held exactly as the record holds it (most of them) is
// passed over whole; the test is looser than the search text's own (a value that differs only in
// blanks or type is taken in): the refresh writes the exact text, and a text that does not change
// is not written.
std::string heldOtherwiseSelect() {
    const std::string groupPath = kGroupPath;
    const std::string fieldPath = kFieldPath;
    const std::string fieldHeldOtherwise =
        "CASE WHEN instr(held_field.key, '\"') > 0 THEN 1 WHEN json_type(c.metadata_json, " + fieldPath +
        ") IS NULL THEN 0 ELSE json_extract(c.metadata_json, " + fieldPath + ") IS NOT held_field.value END";
    const std::string groupHeldOtherwise =
        "CASE WHEN held_group.type <> 'object' OR instr(held_group.key, '\"') > 0 OR NOT json_valid(c.metadata_json) "
        "THEN 0 WHEN json_type(c.metadata_json, " + groupPath + ") IS NOT 'object' THEN 0 WHEN json_extract("
        "c.metadata_json, " + groupPath + ") IS held_group.value THEN 0 ELSE EXISTS (SELECT 1 FROM "
        "json_each(held_group.value) held_field WHERE " + fieldHeldOtherwise + ") END";
    return "SELECT lc.id FROM library_catalogs lc CROSS JOIN catalogs c ON c.id = lc.catalog_id WHERE lc.deleted_at IS "
           "NULL AND json_valid(lc.local_metadata_json) AND EXISTS (SELECT 1 FROM json_each(CASE WHEN "
           "json_valid(lc.local_metadata_json) THEN lc.local_metadata_json ELSE '{}' END, '$.dataFields') held_group "
           "WHERE " + groupHeldOtherwise + ") AND EXISTS (SELECT 1 FROM copy_search_index x WHERE x.library_catalog_id "
           "= lc.id)";
}

}  // namespace

std::size_t refreshSearchRowsOfFieldsHeldOtherwise(sqlite::Connection& db) {
    for (const char* table : {"library_catalogs", "catalogs", "copy_search_index", "copies", "copy_identifiers"}) {
        if (!db.tableExists(table)) return 0;
    }
    std::vector<std::string> ids;
    for (const auto& row : db.query(heldOtherwiseSelect())) {
        if (row["id"].is_string()) ids.push_back(row["id"].get<std::string>());
    }
    if (ids.empty()) return 0;
    // The holdings' own text index is rewritten once at the end, not once per holding.
    HoldingSearchTextDeferral searchText(db);
    for (const auto& id : ids) refreshCopySearchIndex(db, id);
    searchText.finish();
    return ids.size();
}

}  // namespace shelvora::collection
