// The stock check half of LibraryLocationModule: sessions over shelves, verification, the
// discrepancy actions, completion and the reads of the stock verification screens.
#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/library_location_module.h"
#include "core/database/sqlite/modules/library_locations/inventory_item_keys.h"
#include "core/database/sqlite/modules/library_locations/inventory_values.h"
#include "core/database/sqlite/modules/library_locations/location_values.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/search_text.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace {

using namespace library_locations;

constexpr long long kSnapshotPage = 500;
constexpr long long kSessionsPerPage = 25;

sqlite::Value inventoryParam(const std::optional<std::string>& value) {
    return value ? sqlite::Value(*value) : sqlite::Value();
}


// The copy columns every stock check read takes, with its catalogue title and whether it is on loan.
constexpr const char* kInventoryCopyColumns =
    "c.id, c.copy_uuid, c.tenant_id, c.library_id, c.library_catalog_id, c.accession_number, c.barcode, "
    "c.qr_code, c.rfid_uid, c.shelf_location, c.status, c.deleted_at, cat.primary_title AS primary_title";
constexpr const char* kInventoryCopyJoins =
    " LEFT JOIN library_catalogs lc ON lc.id = c.library_catalog_id LEFT JOIN catalogs cat ON cat.id = lc.catalog_id";

std::string inventoryCopySql() {
    return std::string("SELECT ") + kInventoryCopyColumns + ", " + copyOnLoanSql() + " AS on_loan FROM copies c" + kInventoryCopyJoins;
}

constexpr const char* kInventoryItemJoins =
    " LEFT JOIN copies c ON c.id = i.copy_id LEFT JOIN library_catalogs lc ON lc.id = c.library_catalog_id "
    "LEFT JOIN catalogs cat ON cat.id = lc.catalog_id";

// The session's counters for one shelf: items expected there, items scanned there, and each
// result among the items either expected or seen there. Read in two disjoint parts, each through
// its key's index: the items expected on the shelf, then those only seen there. Without a shelf
// they are the session's kept counters (a check started before shelf lists keeps its own
// expected count, so it is summed from its items).
Json inventoryLocationSums(sqlite::Connection& db, const Json& session, const std::string& location) {
    static const char* const kColumns[] = {"expected_count", "scanned_count", "found_count", "missing_count",
                                           "misplaced_count", "unknown_count", "in_circulation_count"};
    Json sums = Json::object();
    if (location.empty() && session.contains("location_codes") && session["location_codes"].is_string()) {
        for (const char* column : kColumns) sums[column] = integerOf(session[column], 0);
        return sums;
    }
    const std::string sessionId = rowText(session, "id");
    const std::string counts =
        "COALESCE(SUM(scanned_at IS NOT NULL AND scanned_at <> '' AND {scanned}), 0) AS scanned_count, "
        "COALESCE(SUM(result = 'found'), 0) AS found_count, COALESCE(SUM(result = 'missing'), 0) AS missing_count, "
        "COALESCE(SUM(result = 'misplaced'), 0) AS misplaced_count, "
        "COALESCE(SUM(result = 'unknown'), 0) AS unknown_count, "
        "COALESCE(SUM(in_circulation = 1), 0) AS in_circulation_count ";
    const auto withScanned = [&](const std::string& condition) {
        std::string sql = counts;
        sql.replace(sql.find("{scanned}"), 9, condition);
        return sql;
    };
    std::vector<Json> parts;
    if (location.empty()) {
        parts.push_back(*db.queryOne("SELECT COALESCE(SUM(expected_in_session = 1), 0) AS expected_count, " +
                                         withScanned("1") + "FROM inventory_session_items WHERE session_id = ?",
                                     {sessionId}));
    } else {
        parts.push_back(*db.queryOne("SELECT COALESCE(SUM(expected_in_session = 1), 0) AS expected_count, " +
                                         withScanned("observed_location_key = ?1") +
                                         "FROM inventory_session_items INDEXED BY "
                                         "inventory_items_session_expected_key WHERE session_id = ?2 AND "
                                         "expected_location_key = ?1",
                                     {location, sessionId}));
        parts.push_back(*db.queryOne("SELECT 0 AS expected_count, " + withScanned("1") +
                                         "FROM inventory_session_items INDEXED BY "
                                         "inventory_items_session_observed_key WHERE session_id = ?2 AND "
                                         "observed_location_key = ?1 AND observed_location_key <> '' AND "
                                         "expected_location_key <> ?1",
                                     {location, sessionId}));
    }
    for (const char* column : kColumns) {
        long long total = 0;
        for (const auto& part : parts) total += integerOf(part[column], 0);
        sums[column] = total;
    }
    return sums;
}

bool copyIsOnLoan(const Json& copy) { return integerOf(copy.contains("on_loan") ? copy["on_loan"] : Json(), 0) != 0; }

}  // namespace

Json LibraryLocationModule::createInventorySessionRow(const Json& values) {
    const std::string tenantId = trim(rowText(values, "tenant_id"));
    const std::string libraryId = trim(rowText(values, "library_id"));
    const std::string singleCode = trim(rowText(values, "location_code"));
    const std::string name = trim(rowText(values, "name"));
    _database.requireCurrentActorLibraryAccess({libraryId});
    _database.requireCurrentActorPermission("collections.update");
    if (name.empty()) throw refusalError(RefusalCode::stock_check_name_required);
    const bool allLocations = values.is_object() && values.contains("all_locations") &&
                              values["all_locations"].is_boolean() && values["all_locations"].get<bool>();

    std::string sessionId;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto locations =
            db.query("SELECT code FROM library_locations WHERE tenant_id = ? AND library_id = ? "
                     "ORDER BY code COLLATE NOCASE, id",
                     {tenantId, libraryId});
        std::vector<std::string> candidates;
        if (allLocations) {
            for (const auto& location : locations) candidates.push_back(rowText(location, "code"));
        } else if (values.is_object() && values.contains("location_codes") && values["location_codes"].is_array()) {
            for (const auto& code : values["location_codes"]) {
                candidates.push_back(trim(code.is_string() ? code.get<std::string>() : code.dump()));
            }
        } else {
            candidates.push_back(singleCode);
        }
        std::vector<std::string> chosen;
        std::set<std::string> chosenLower;
        for (const auto& candidate : candidates) {
            const std::string wanted = lowerText(candidate);
            const auto found = std::find_if(locations.begin(), locations.end(), [&](const Json& location) {
                return lowerText(trim(rowText(location, "code"))) == wanted;
            });
            if (found == locations.end()) throw refusalError(RefusalCode::stock_check_shelves_unknown);
            const std::string code = trim(rowText(*found, "code"));
            if (chosenLower.insert(lowerText(code)).second) chosen.push_back(code);
        }
        if (chosen.empty()) throw refusalError(RefusalCode::stock_check_shelf_required);

        for (const auto& open : db.query(
                 "SELECT location_code, location_codes FROM inventory_sessions WHERE tenant_id = ? AND library_id = ? "
                 "AND status = 'active'",
                 {tenantId, libraryId})) {
            for (const auto& code : inventoryLocations(open)) {
                if (chosenLower.contains(lowerText(code))) {
                    throw refusalError(RefusalCode::stock_check_shelf_busy);
                }
            }
        }

        const std::string now = formatUtcIsoTime(_database.clock().now());
        const std::string actor = _database.currentActorId().value_or("");
        sessionId = SecurityService::generateUuidV7();
        const Json session{{"id", sessionId},
                           {"tenant_id", tenantId},
                           {"library_id", libraryId},
                           {"location_code", chosen.front()},
                           {"location_codes", Json(chosen).dump()},
                           {"name", name},
                           {"status", "active"},
                           {"expected_count", 0},
                           {"scanned_count", 0},
                           {"found_count", 0},
                           {"missing_count", 0},
                           {"misplaced_count", 0},
                           {"unknown_count", 0},
                           {"in_circulation_count", 0},
                           {"created_by", actor},
                           {"started_at", now},
                           {"created_at", now},
                           {"updated_at", now}};
        db.execute(
            "INSERT INTO inventory_sessions (id, tenant_id, library_id, location_code, location_codes, name, status, "
            "created_by, started_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'active', ?, ?, ?, ?)",
            {sessionId, tenantId, libraryId, chosen.front(), session["location_codes"].get<std::string>(), name,
             actor, now, now, now});

        // The snapshot shelf by shelf, 500 copies a read in the order of the shelf index, each
        // read deciding "on loan" for its page in the same query.
        sqlite::Statement insert(db,
                                 "INSERT INTO inventory_session_items (id, session_id, tenant_id, library_id, copy_id, "
                                 "identifier, expected_location, expected_location_key, expected_in_session, title_snapshot, "
                                 "in_circulation, result, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, " +
                                     inventoryLocationKeySql() + ", 1, ?, ?, ?, ?, ?)");
        const std::string pageSql =
            inventoryCopySql() +
            " WHERE c.tenant_id = ? AND c.library_id = ? AND LOWER(TRIM(c.shelf_location)) = ? "
            "AND c.deleted_at IS NULL AND LOWER(COALESCE(c.status, 'available')) NOT IN ('withdrawn', 'archived') "
            "AND (c.library_catalog_id, c.id) > (?, ?) ORDER BY c.library_catalog_id, c.id LIMIT ?";
        for (const auto& code : chosen) {
            std::string afterCatalog;
            std::string afterId;
            while (true) {
                const auto page = db.query(pageSql, {tenantId, libraryId, lowerText(code), afterCatalog, afterId,
                                                     kSnapshotPage});
                for (const auto& copy : page) {
                    const bool loaned = copyIsOnLoan(copy);
                    const sqlite::Value shelf = copy["shelf_location"].is_null()
                                                    ? sqlite::Value()
                                                    : sqlite::Value(rowText(copy, "shelf_location"));
                    insert.reset();
                    insert.bind({SecurityService::generateUuidV7(), sessionId, tenantId, libraryId, rowText(copy, "id"),
                                 inventoryParam(bestInventoryIdentifier(copy)), shelf, shelf,
                                 copy["primary_title"].is_null() ? sqlite::Value()
                                                                 : sqlite::Value(rowText(copy, "primary_title")),
                                 loaned ? 1 : 0, loaned ? "in_circulation" : "pending", now, now});
                    insert.step();
                }
                if (static_cast<long long>(page.size()) < kSnapshotPage) break;
                afterCatalog = rowText(page.back(), "library_catalog_id");
                afterId = rowText(page.back(), "id");
            }
        }
        refreshLocalInventoryCounts(db, sessionId, now);
        recordStoreAudit(_database, db, "inventory_session", sessionId, "CREATE", tenantId, std::nullopt, session);
    });
    _database.markAsDirty();
    return _database.withConnection([&](sqlite::Connection& db) {
        return serializeInventorySession(*inventorySessionRow(db, tenantId, libraryId, sessionId, false));
    });
}

Json LibraryLocationModule::scanInventorySessionItem(const std::string& tenantId, const std::string& libraryId,
                                                     const std::string& sessionId, const std::string& identifier,
                                                     const std::string& method,
                                                     const std::string& observedLocation) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    _database.requireCurrentActorPermission("collections.update");
    const std::string text = trim(identifier);
    if (text.empty()) throw refusalError(RefusalCode::stock_check_scan_required);
    if (text.size() > 500) throw refusalError(RefusalCode::stock_check_identifier_too_long);
    Json answer;
    bool duplicate = false;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto session = inventorySessionRow(db, tenantId, libraryId, sessionId, true);
        if (!session) throw refusalError(RefusalCode::inventory_session_inactive);
        const auto scope = inventoryLocations(*session);
        std::string observed = trim(observedLocation);
        if (observed.empty() && scope.size() == 1) observed = scope.front();
        const bool inScope = std::any_of(scope.begin(), scope.end(), [&](const std::string& code) {
            return !observed.empty() && lowerText(code) == lowerText(observed);
        });
        if (!inScope) throw refusalError(RefusalCode::stock_check_shelf_choice_required);
        if (method != "scan" && method != "manual") throw refusalError(RefusalCode::stock_check_method_unsupported);

        // One probe per identifier column, each on its own index; never an OR over the library.
        const auto matches = db.query(
            "SELECT id FROM copies INDEXED BY idx_copies_library_accession WHERE tenant_id = ?1 AND library_id = ?2 "
            "AND accession_number = ?3 AND deleted_at IS NULL "
            "UNION SELECT id FROM copies INDEXED BY idx_copies_library_barcode WHERE tenant_id = ?1 AND library_id = ?2 "
            "AND barcode = ?3 AND deleted_at IS NULL "
            "UNION SELECT id FROM copies INDEXED BY idx_copies_library_qr WHERE tenant_id = ?1 AND library_id = ?2 "
            "AND qr_code = ?3 AND deleted_at IS NULL "
            "UNION SELECT id FROM copies INDEXED BY idx_copies_library_rfid WHERE tenant_id = ?1 AND library_id = ?2 "
            "AND rfid_uid = ?3 AND deleted_at IS NULL LIMIT 2",
            {tenantId, libraryId, text});
        if (matches.size() > 1) {
            throw refusalError(RefusalCode::stock_check_identifier_ambiguous);
        }
        const std::string now = formatUtcIsoTime(_database.clock().now());
        const std::string actor = _database.currentActorId().value_or("");
        const sqlite::Value scannedAt = method == "scan" ? sqlite::Value(now) : sqlite::Value();
        std::string itemId;
        std::optional<Json> before;
        if (matches.empty()) {
            const auto known = db.queryOne(
                "SELECT id FROM inventory_session_items WHERE session_id = ? AND copy_id IS NULL AND identifier = ? "
                "LIMIT 1",
                {sessionId, text});
            if (known) {
                duplicate = true;
                itemId = rowText(*known, "id");
            } else {
                itemId = SecurityService::generateUuidV7();
                db.execute(
                    "INSERT INTO inventory_session_items (id, session_id, tenant_id, library_id, identifier, result, "
                    "expected_in_session, observed_location, observed_location_key, verification_method, verified_at, "
                    "scanned_by, scanned_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'unknown', 0, ?, " +
                        inventoryLocationKeySql() + ", ?, ?, ?, ?, ?, ?)",
                    {itemId, sessionId, tenantId, libraryId, text, observed, observed, method, now, actor, scannedAt,
                     now, now});
            }
        } else {
            const auto copy = db.queryOne(inventoryCopySql() + " WHERE c.id = ?", {rowText(matches.front(), "id")});
            const bool loaned = copyIsOnLoan(*copy);
            const auto row = db.queryOne(
                "SELECT id, expected_location, verified_at, scanned_at, result, in_circulation, expected_in_session "
                "FROM inventory_session_items WHERE session_id = ? AND copy_id = ?",
                {sessionId, rowText(*copy, "id")});
            const bool verified = row && (!rowText(*row, "verified_at").empty() || !rowText(*row, "scanned_at").empty());
            if (verified) {
                duplicate = true;
                itemId = rowText(*row, "id");
            } else {
                const std::string expected = row && !(*row)["expected_location"].is_null()
                                                 ? rowText(*row, "expected_location")
                                                 : rowText(*copy, "shelf_location");
                const char* result = lowerText(trim(expected)) == lowerText(observed) ? "found" : "misplaced";
                if (row) {
                    itemId = rowText(*row, "id");
                    before = *row;
                    db.execute(
                        "UPDATE inventory_session_items SET in_circulation = ?, observed_location = ?, "
                        "observed_location_key = " + inventoryLocationKeySql() + ", verified_at = ?, "
                        "verification_method = ?, result = ?, scanned_by = ?, scanned_at = ?, updated_at = ? "
                        "WHERE id = ?",
                        {loaned ? 1 : 0, observed, observed, now, method, result, actor, scannedAt, now, itemId});
                } else {
                    itemId = SecurityService::generateUuidV7();
                    const sqlite::Value shelf = (*copy)["shelf_location"].is_null()
                                                    ? sqlite::Value()
                                                    : sqlite::Value(rowText(*copy, "shelf_location"));
                    db.execute(
                        "INSERT INTO inventory_session_items (id, session_id, tenant_id, library_id, copy_id, "
                        "identifier, expected_location, expected_location_key, expected_in_session, title_snapshot, "
                        "in_circulation, observed_location, observed_location_key, verified_at, verification_method, "
                        "result, scanned_by, scanned_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, " +
                            inventoryLocationKeySql() + ", 0, ?, ?, ?, " + inventoryLocationKeySql() +
                            ", ?, ?, ?, ?, ?, ?, ?)",
                        {itemId, sessionId, tenantId, libraryId, rowText(*copy, "id"),
                         inventoryParam(bestInventoryIdentifier(*copy)), shelf, shelf,
                         (*copy)["primary_title"].is_null() ? sqlite::Value()
                                                            : sqlite::Value(rowText(*copy, "primary_title")),
                         loaned ? 1 : 0, observed, observed, now, method, result, actor, scannedAt, now, now});
                }
            }
        }
        answer = *inventoryItemRow(db, sessionId, itemId);
        if (!duplicate) {
            // The counters take this one item's change instead of a recount of the whole check.
            addInventoryCountChange(db, sessionId, before, answer, now);
            recordStoreAudit(_database, db, "inventory_session_item", itemId, "VERIFY", tenantId, std::nullopt,
                  Json{{"result", answer["result"]}, {"method", method}, {"observed_location", observed}});
        }
    });
    if (!duplicate) _database.markAsDirty();
    return Json{{"duplicate", duplicate}, {"item", serializeInventoryItem(answer)}};
}

Json LibraryLocationModule::resolveInventorySessionItem(const std::string& tenantId, const std::string& libraryId,
                                                        const std::string& sessionId, const std::string& itemId,
                                                        const std::string& action, const std::string& note) {
    static const std::set<std::string> kActions{"mark_missing", "mark_found", "move_here", "accept_location",
                                                "ignore"};
    if (!kActions.contains(action)) throw refusalError(RefusalCode::stock_check_action_unsupported);
    _database.requireCurrentActorLibraryAccess({libraryId});
    _database.requireCurrentActorPermission("collections.update");
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto session = inventorySessionRow(db, tenantId, libraryId, sessionId, false);
        const auto item = session ? db.queryOne("SELECT * FROM inventory_session_items WHERE id = ? AND session_id = ?",
                                                {itemId, sessionId})
                                  : std::nullopt;
        if (!session || !item) throw refusalError(RefusalCode::stock_check_discrepancy_not_found);
        const std::string copyId = rowText(*item, "copy_id");
        const auto copy = copyId.empty()
                              ? std::nullopt
                              : db.queryOne(inventoryCopySql() + " WHERE c.id = ? AND c.tenant_id = ? AND c.library_id = ?",
                                            {copyId, tenantId, libraryId});
        const bool changesCopy = action == "mark_missing" || action == "mark_found" || action == "move_here";
        if (changesCopy && !copy) throw refusalError(RefusalCode::stock_check_unknown_identifier);
        if (changesCopy && copyIsOnLoan(*copy)) {
            throw refusalError(RefusalCode::stock_check_item_on_loan);
        }
        const std::string now = formatUtcIsoTime(_database.clock().now());
        const std::string actor = _database.currentActorId().value_or("");
        Json changes = Json::object();
        if (action == "mark_missing") {
            changes["status"] = "missing";
        } else if (action == "mark_found") {
            const std::string status = lowerText(trim(rowText(*copy, "status")));
            if (status == "missing" || status == "lost") changes["status"] = "available";
        } else if (action == "move_here") {
            const std::string observed = trim(rowText(*item, "observed_location"));
            if (observed.empty()) throw refusalError(RefusalCode::stock_check_verify_shelf_first);
            changes["shelf_location"] = observed;
        }
        if (!changes.empty()) {
            changes["updated_at"] = now;
            // The copy's metadata keeps its shelf in step, and the catalogue's summary and search
            // rows are rebuilt, so lists show the new shelf and availability at once.
            const auto stored = db.queryOne("SELECT copy_metadata_json FROM copies WHERE id = ?", {copyId});
            std::optional<std::string> metadata;
            if (changes.contains("shelf_location") && stored && (*stored)["copy_metadata_json"].is_string()) {
                Json decoded = Json::parse((*stored)["copy_metadata_json"].get<std::string>(), nullptr, false);
                if (!decoded.is_discarded() && decoded.is_object()) {
                    decoded["shelfLocation"] = changes["shelf_location"];
                    metadata = decoded.dump();
                }
            }
            db.execute(
                "UPDATE copies SET status = COALESCE(?, status), shelf_location = COALESCE(?, shelf_location), "
                "copy_metadata_json = COALESCE(?, copy_metadata_json), updated_at = ?, updated_by = ? WHERE id = ?",
                {changes.contains("status") ? sqlite::Value(changes["status"].get<std::string>()) : sqlite::Value(),
                 changes.contains("shelf_location") ? sqlite::Value(changes["shelf_location"].get<std::string>())
                                                    : sqlite::Value(),
                 inventoryParam(metadata), now, actor, copyId});
            Json copyRow = *copy;
            if (rowText(copyRow, "copy_uuid").empty()) copyRow["copy_uuid"] = copyId;
            collection::CopyEventOptions options;
            options.actorId = actor;
            options.fromValue = Json{{"status", (*copy)["status"]}, {"shelf_location", (*copy)["shelf_location"]}};
            collection::recordCopyEvent(db, "inventory_reconciled", copyRow,
                                        Json{{"inventory_session_id", sessionId}, {"resolution", action}}, changes,
                                        options);
            collection::refreshLibraryCatalogDerivedData(db, rowText(*copy, "library_catalog_id"));
        }
        db.execute(
            "UPDATE inventory_session_items SET resolution = ?, note = ?, resolved_by = ?, resolved_at = ?, "
            "updated_at = ? WHERE id = ?",
            {action, trim(note), actor, now, now, itemId});
        recordStoreAudit(_database, db, "inventory_session_item", itemId, "RECONCILE", tenantId, *item,
              Json{{"resolution", action}, {"copy_id", (*item)["copy_id"]}});
    });
    _database.markAsDirty();
    const auto read = _database.withConnection(
        [&](sqlite::Connection& db) { return inventoryItemRow(db, sessionId, itemId); });
    if (!read) return Json{{"id", itemId}, {"resolution", action}};
    return serializeInventoryItem(*read);
}

Json LibraryLocationModule::completeInventorySessionRow(const std::string& tenantId, const std::string& libraryId,
                                                        const std::string& sessionId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    _database.requireCurrentActorPermission("collections.update");
    Json completed;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto before = inventorySessionRow(db, tenantId, libraryId, sessionId, true);
        if (!before) throw refusalError(RefusalCode::inventory_session_inactive);
        const std::string now = formatUtcIsoTime(_database.clock().now());
        const std::string actor = _database.currentActorId().value_or("");
        // Set-based: each item's copy is probed by its key, its open loans by the loan index.
        db.execute(std::string("UPDATE inventory_session_items AS i SET in_circulation = COALESCE((SELECT ") +
                       copyOnLoanSql() + " FROM copies c WHERE c.id = i.copy_id), 0), updated_at = ? "
                       "WHERE i.session_id = ?",
                   {now, sessionId});
        db.execute(
            "UPDATE inventory_session_items SET result = CASE WHEN in_circulation = 1 THEN 'in_circulation' "
            "ELSE 'missing' END WHERE session_id = ? AND result IN ('pending', 'in_circulation')",
            {sessionId});
        refreshLocalInventoryCounts(db, sessionId, now);
        db.execute(
            "UPDATE inventory_sessions SET status = 'completed', completed_by = ?, completed_at = ?, updated_at = ? "
            "WHERE id = ?",
            {actor, now, now, sessionId});
        const auto after = inventorySessionRow(db, tenantId, libraryId, sessionId, false);
        recordStoreAudit(_database, db, "inventory_session", sessionId, "COMPLETE", tenantId, *before, *after);
        completed = serializeInventorySession(*after);
    });
    _database.markAsDirty();
    return completed;
}

Json LibraryLocationModule::getInventorySessionDetail(const std::string& tenantId, const std::string& libraryId,
                                                      const std::string& sessionId, const std::string& locationCode,
                                                      long long page, long long perPage, const std::string& result,
                                                      const std::string& search) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    _database.requireCurrentActorPermission("collections.view");
    return _database.withConnection([&](sqlite::Connection& db) {
        const auto session = inventorySessionRow(db, tenantId, libraryId, sessionId, false);
        if (!session) throw refusalError(RefusalCode::stock_check_session_not_found);
        std::string where = " WHERE i.session_id = ?";
        sqlite::Params params{sessionId};
        if (result == "scanned") {
            where += " AND i.scanned_at IS NOT NULL AND i.scanned_at <> ''";
        } else if (result == "in_circulation") {
            where += " AND i.in_circulation = 1";
        } else if (result != "all") {
            where += " AND i.result = ?";
            params.emplace_back(result);
        }
        const std::string location = lowerText(trim(locationCode));
        const std::string text = trim(boundedSearchText(search));
        sqlite::Params filterParams = params;
        // The catalogue is joined only where a search looks at its title; the page's own rows
        // take their copy and title afterwards.
        std::string joins;
        if (!text.empty()) {
            where += " AND (i.identifier LIKE ? OR COALESCE(i.title_snapshot, cat.primary_title) LIKE ?)";
            filterParams.emplace_back("%" + text + "%");
            filterParams.emplace_back("%" + text + "%");
            joins = kInventoryItemJoins;
        }
        // The listed items with their place in the list: problems first, then by identifier.
        // Within one result the rank is the same for every row, so such a list is read in the
        // order of the result's own index.
        const bool oneResult = result != "all" && result != "scanned" && result != "in_circulation";
        const std::string rank = oneResult ? std::string("0") : std::string("(") + kInventoryResultRankSql + ")";
        const std::string columns = "SELECT i.id AS id, " + rank + " AS list_rank, i.identifier AS identifier";
        std::string listed;
        sqlite::Params listedParams;
        if (location.empty()) {
            listed = columns + " FROM inventory_session_items i INDEXED BY " +
                     (oneResult ? "inventory_items_session_result_order" : "inventory_items_session_order") + joins +
                     where;
            listedParams = filterParams;
        } else {
            // One shelf: the items expected there, then those only seen there, each read through
            // its key's index whatever the statistics say (the keys are LOWER(TRIM(...)) of the
            // codes; the shelf is not blank, so the observed side names its index's condition).
            listed = columns + " FROM inventory_session_items i INDEXED BY inventory_items_session_expected_key" +
                     joins + where + " AND i.expected_location_key = ? UNION ALL " + columns +
                     " FROM inventory_session_items i INDEXED BY inventory_items_session_observed_key" + joins + where +
                     " AND i.observed_location_key = ? AND i.observed_location_key <> '' "
                     "AND i.expected_location_key <> ?";
            listedParams = filterParams;
            listedParams.emplace_back(location);
            listedParams.insert(listedParams.end(), filterParams.begin(), filterParams.end());
            listedParams.emplace_back(location);
            listedParams.emplace_back(location);
        }
        // Counting the whole check may take whichever index of the session is narrowest.
        const long long total = integerOf(
            (location.empty() ? db.queryValue("SELECT COUNT(*) FROM inventory_session_items i" + joins + where,
                                              filterParams)
                              : db.queryValue("SELECT COUNT(*) FROM (" + listed + ")", listedParams))
                ->toJson());
        const long long size = std::clamp<long long>(perPage, 10, 100);
        const long long current = std::max<long long>(page, 1);
        sqlite::Params pageParams = listedParams;
        pageParams.emplace_back(size);
        pageParams.emplace_back(size * (current - 1));
        // Over the whole check the rank and identifier come straight from the ordering indexes.
        const std::string pageSql =
            location.empty()
                ? listed + (oneResult ? " ORDER BY i.identifier COLLATE NOCASE, i.id"
                                      : std::string(" ORDER BY (") + kInventoryResultRankSql +
                                            "), i.identifier COLLATE NOCASE, i.id") +
                      " LIMIT ? OFFSET ?"
                : "SELECT id FROM (" + listed + ") ORDER BY list_rank, identifier COLLATE NOCASE, id LIMIT ? OFFSET ?";
        std::vector<std::string> pageIds;
        for (const auto& row : db.query(pageSql, pageParams)) pageIds.push_back(rowText(row, "id"));
        Json items = Json::array();
        if (!pageIds.empty()) {
            std::string marks;
            sqlite::Params idParams;
            for (const auto& id : pageIds) {
                marks += marks.empty() ? "?" : ", ?";
                idParams.emplace_back(id);
            }
            std::map<std::string, Json> rows;
            for (auto& row : db.query("SELECT i.*, c.shelf_location AS current_location, c.status AS copy_status, "
                                      "cat.primary_title AS primary_title FROM inventory_session_items i" +
                                          std::string(kInventoryItemJoins) + " WHERE i.id IN (" + marks + ")",
                                      idParams)) {
                const std::string id = rowText(row, "id");
                rows.emplace(id, std::move(row));
            }
            for (const auto& id : pageIds) items.push_back(serializeInventoryItem(rows.at(id)));
        }

        const auto sums = inventoryLocationSums(db, *session, location);
        Json summaryRow = *session;
        for (const auto& [column, value] : sums.items()) summaryRow[column] = value;
        return Json{{"session", serializeInventorySession(*session)},
                    {"summary", serializeInventorySession(summaryRow)},
                    {"items", std::move(items)},
                    {"pagination", Json{{"total", total},
                                        {"page", current},
                                        {"perPage", size},
                                        {"pages", total == 0 ? 1 : (total + size - 1) / size}}}};
    });
}

Json LibraryLocationModule::getInventorySessionPage(const std::string& tenantId, const std::string& libraryId,
                                                    long long page, const std::string& status) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    _database.requireCurrentActorPermission("collections.view");
    if (status != "all" && status != "active" && status != "completed") throw std::invalid_argument("status");
    const long long current = std::max<long long>(page, 1);
    return _database.withConnection([&](sqlite::Connection& db) {
        std::string where = " WHERE tenant_id = ? AND library_id = ?";
        sqlite::Params params{tenantId, libraryId};
        if (status != "all") {
            where += " AND status = ?";
            params.emplace_back(status);
        }
        const long long total = integerOf(db.queryValue("SELECT COUNT(*) FROM inventory_sessions" + where, params)
                                              ->toJson());
        sqlite::Params pageParams = params;
        pageParams.emplace_back(kSessionsPerPage);
        pageParams.emplace_back(kSessionsPerPage * (current - 1));
        Json sessions = Json::array();
        for (const auto& row : db.query("SELECT * FROM inventory_sessions" + where +
                                            " ORDER BY started_at DESC, id DESC LIMIT ? OFFSET ?",
                                        pageParams)) {
            sessions.push_back(serializeInventorySession(row));
        }
        return Json{{"sessions", std::move(sessions)},
                    {"pagination", Json{{"page", current},
                                        {"pages", total == 0 ? 1 : (total + kSessionsPerPage - 1) / kSessionsPerPage},
                                        {"total", total}}}};
    });
}

}  // namespace shelvora
