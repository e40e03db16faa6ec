#include "core/database/sqlite/modules/collection_items/accession_register_probes.h"

#include "core/database/sqlite/modules/collection_items/holding_acquisition_values.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

// "probe.tenant_id = ? AND probe.library_id IN (?, ...)" with its arguments: the library ids are
// bound as values, since a list read from the libraries table is planned, without statistics, as
// a million rows and the engine would rather walk the copies.
std::string librariesOf(const std::string& tenantId, const std::vector<std::string>& libraries,
                        sqlite::Params& args) {
    std::string sql = "probe.tenant_id = ? AND probe.library_id IN (";
    args.emplace_back(tenantId);
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        args.emplace_back(libraries[i]);
    }
    return sql + ")";
}

}  // namespace

RegisterProbe copyColumnProbe(const std::string& tenantId, const std::vector<std::string>& libraries,
                              const std::string& column, const std::string& value) {
    RegisterProbe probe;
    probe.sql = "SELECT probe.rowid FROM copies probe WHERE " + librariesOf(tenantId, libraries, probe.args) +
                " AND probe." + column + " = ?";
    probe.args.emplace_back(value);
    return probe;
}

RegisterProbe shelfLocationProbe(const std::string& tenantId, const std::vector<std::string>& libraries,
                                 const std::string& key, const std::optional<std::string>& exact) {
    RegisterProbe probe;
    probe.sql = "SELECT probe.rowid FROM copies probe WHERE " + librariesOf(tenantId, libraries, probe.args) +
                " AND LOWER(TRIM(probe.shelf_location)) = ?";
    probe.args.emplace_back(key);
    if (exact) {
        probe.sql += " AND probe.shelf_location = ?";
        probe.args.emplace_back(*exact);
    }
    return probe;
}

RegisterProbe copyValuesMatching(const std::string& tenantId, const std::vector<std::string>& libraries,
                                 const std::string& pattern) {
    // Each value's index holds the organization, the library and the value, so the pattern is
    // tested on the index alone, a library at a time, and no copy row is read; copies without the
    // value sort first in each library and are stepped over. The shelf has only an index of its
    // trimmed, lower-cased value, which the engine reads with every copy row: the holding's text,
    // which keeps each live copy's shelf, finds it instead.
    static constexpr std::pair<const char*, const char*> kValueIndexes[] = {
        {"idx_copies_library_accession", "probe.accession_number"},
        {"idx_copies_library_barcode", "probe.barcode"},
        {"idx_copies_library_qr", "probe.qr_code"},
        {"idx_copies_library_rfid", "probe.rfid_uid"},
    };
    RegisterProbe probe;
    for (const auto& [index, value] : kValueIndexes) {
        if (!probe.sql.empty()) probe.sql += " UNION ALL ";
        probe.sql += std::string("SELECT probe.rowid FROM copies probe INDEXED BY ") + index + " WHERE " +
                     librariesOf(tenantId, libraries, probe.args) + " AND " + value + " IS NOT NULL AND " + value +
                     " LIKE ? ESCAPE '\\'";
        probe.args.emplace_back(pattern);
    }
    return probe;
}

namespace {

// The copies of the holdings whose search text holds `value`, of those whose acquisition defaults
// keep a value that passes `test` ("= ?" or a LIKE with one argument, `argument`) and, with
// `ofMaterialType`, of the holdings of the material types that pass; none when the value is
// shorter than the search text index can answer or the index does not exist.
std::optional<RegisterProbe> heldValueCandidates(sqlite::Connection& db, const std::string& tenantId,
                                                 const std::string& value, const std::string& test,
                                                 const std::string& argument, const std::string& defaultsHoldValue,
                                                 bool ofMaterialType) {
    const auto phrase = holdingSearchPhrase(toLowerUnicode(value));
    if (!phrase || !holdingSearchTextExists(db)) return std::nullopt;
    // The holdings whose defaults keep the value, by the value where their table exists; a store
    // not yet upgraded reads each holding of the organization (not its copies).
    const auto defaultsKeep =
        holdingAcquisitionValuesExist(db)
            ? holdingsKeepingAcquisitionValue(db, tenantId, test, argument, phrase)
            : AcquisitionValueHoldings{"SELECT held.id FROM library_catalogs held WHERE held.tenant_id = ? AND " +
                                           defaultsHoldValue,
                                       {tenantId, argument}};
    RegisterProbe probe;
    probe.sql =
        "SELECT probe.rowid FROM copies probe WHERE probe.library_catalog_id IN (SELECT hst.library_catalog_id FROM "
        "holding_search_fts INNER JOIN holding_search_text hst ON hst.id = holding_search_fts.rowid WHERE "
        "holding_search_fts MATCH ? UNION ALL " + defaultsKeep.sql;
    probe.args = {*phrase};
    probe.args.insert(probe.args.end(), defaultsKeep.args.begin(), defaultsKeep.args.end());
    if (!ofMaterialType) {
        probe.sql += ")";
        return probe;
    }
    // The holdings of the material types the value names: one by its key, or, for a pattern, the
    // organization's few types read one key after another on the material index and bound as
    // values (a pattern on the key would walk every holding of the organization).
    std::vector<std::string> types;
    if (test == "= ?") {
        types.push_back(value);
    } else {
        for (const auto& row : db.query(
                 "WITH RECURSIVE kinds(k) AS (SELECT MIN(material_type_key) FROM library_catalogs WHERE tenant_id = ? "
                 "UNION ALL SELECT (SELECT MIN(material_type_key) FROM library_catalogs WHERE tenant_id = ? AND "
                 "material_type_key > kinds.k) FROM kinds WHERE kinds.k IS NOT NULL) SELECT CAST(k AS TEXT) AS k FROM "
                 "kinds WHERE k " + test,
                 {tenantId, tenantId, argument})) {
            types.push_back(row.at("k").get<std::string>());
        }
    }
    if (!types.empty()) {
        probe.sql += " UNION ALL SELECT typed.id FROM library_catalogs typed WHERE typed.tenant_id = ? AND "
                     "typed.material_type_key IN (";
        probe.args.emplace_back(tenantId);
        for (std::size_t i = 0; i < types.size(); ++i) {
            probe.sql += i == 0 ? "?" : ", ?";
            probe.args.emplace_back(types[i]);
        }
        probe.sql += ")";
    }
    probe.sql += ")";
    return probe;
}

}  // namespace

std::optional<RegisterProbe> acquisitionFieldCandidates(sqlite::Connection& db, const std::string& tenantId,
                                                        const std::string& value, const std::string& test,
                                                        const std::string& argument,
                                                        const std::string& defaultsHoldValue) {
    return heldValueCandidates(db, tenantId, value, test, argument, defaultsHoldValue, false);
}

std::optional<RegisterProbe> everyFieldCandidates(sqlite::Connection& db, const std::string& tenantId,
                                                  const std::string& value, const std::string& test,
                                                  const std::string& argument, const std::string& defaultsHoldValue) {
    auto candidates = heldValueCandidates(db, tenantId, value, test, argument, defaultsHoldValue, true);
    if (!candidates) return std::nullopt;
    RegisterProbe& probe = *candidates;
    // The libraries of that name, read first and bound as values (see librariesOf).
    std::vector<std::string> named;
    for (const auto& row : db.query(
             "SELECT CAST(id AS TEXT) AS id FROM libraries WHERE name " + test + " AND id IS NOT NULL", {argument})) {
        named.push_back(row.at("id").get<std::string>());
    }
    if (!named.empty()) {
        probe.sql += " UNION ALL SELECT probe.rowid FROM copies probe WHERE " + librariesOf(tenantId, named, probe.args);
    }
    return probe;
}

}  // namespace shelvora::collection
